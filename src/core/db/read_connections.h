#pragma once
// Read-only connections to the database file beside the guarded one, for a
// read that would otherwise hold the guard for long (the fused search's
// full-text statement): in WAL a reader sees the last committed state while
// the guarded connection goes on writing, so nothing waits for it. Every
// write still goes through the one guarded connection.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/connection.h"

namespace zelt::db {

class ReadConnections {
 public:
  // The file the guarded connection has open (its serial tells a replaced
  // connection apart); an empty path for a database in memory. Readers kept
  // for an earlier file are closed.
  void set_source(std::filesystem::path file, std::uint64_t serial);

  // Runs `read(conn)` on a reader of its own; none, without running it, when
  // the database cannot be read so (in memory, not yet open, not in WAL).
  template <class F>
  auto with_reader(F&& read) -> std::optional<decltype(read(std::declval<Connection&>()))> {
    auto lease = take();
    if (!lease) return std::nullopt;
    struct GiveBack {
      ReadConnections& pool;
      std::pair<Connection, std::uint64_t>& lease;
      ~GiveBack() { pool.give_back(std::move(lease.first), lease.second); }
    } give_back{*this, *lease};
    return read(lease->first);
  }

 private:
  std::optional<std::pair<Connection, std::uint64_t>> take();
  void give_back(Connection conn, std::uint64_t serial);

  std::mutex mutex_;
  std::filesystem::path file_;
  std::uint64_t serial_ = 0;
  bool usable_ = false;  // a file in WAL
  std::vector<Connection> idle_;
};

}  // namespace zelt::db
