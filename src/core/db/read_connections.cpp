#include "core/db/read_connections.h"

#include "core/error.h"

namespace zelt::db {

namespace {

// Kept open between reads; more readers at once are opened and closed again.
constexpr std::size_t kIdleReadersKept = 4;

}  // namespace

void ReadConnections::set_source(std::filesystem::path file, std::uint64_t serial) {
  std::vector<Connection> closing;
  std::lock_guard lock(mutex_);
  closing.swap(idle_);
  file_ = std::move(file);
  serial_ = serial;
  usable_ = !file_.empty();
}

std::optional<std::pair<Connection, std::uint64_t>> ReadConnections::take() {
  std::unique_lock lock(mutex_);
  if (!usable_) return std::nullopt;
  const std::uint64_t serial = serial_;
  if (!idle_.empty()) {
    Connection conn = std::move(idle_.back());
    idle_.pop_back();
    return std::pair{std::move(conn), serial};
  }
  const std::filesystem::path file = file_;
  lock.unlock();
  try {
    Connection conn = Connection::open_read_only(file);
    // Outside WAL a reader would hold writers back instead.
    if (conn.query_text("PRAGMA journal_mode") != "wal") {
      lock.lock();
      if (serial_ == serial) usable_ = false;
      return std::nullopt;
    }
    return std::pair{std::move(conn), serial};
  } catch (const AppError&) {
    return std::nullopt;
  }
}

void ReadConnections::give_back(Connection conn, std::uint64_t serial) {
  std::unique_lock lock(mutex_);
  if (serial != serial_ || idle_.size() >= kIdleReadersKept) return;  // closed as it goes
  idle_.push_back(std::move(conn));
}

}  // namespace zelt::db
