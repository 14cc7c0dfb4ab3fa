#pragma once
// The log file of one run, ".zelt/runs/<run id>.log" in its working folder: a
// header with the command and the folder, then both streams' chunks in the
// order they were read, capped at 10 MiB with one marker, and a footer that
// is always written. The assistant reads it later with the workspace tools,
// so its texts (the footer's "Some(3)" and "None" among them) are a stored
// format.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/process/unique_fd.h"

namespace zelt::run {

inline constexpr std::uint64_t kRunLogCap = 10'485'760;
inline constexpr std::string_view kRunLogCapMarker = "\n[log capped at 10 MB]\n";

// An exit status as the log and the log line write it: "Some(3)", or "None"
// when a signal ended the shell.
std::string exit_status_text(std::optional<int> exit_code);

class RunLog {
 public:
  // Creates or truncates the file (0666 before the process's mask). Throws
  // AppError Io.
  explicit RunLog(const std::filesystem::path& file);
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // The header: "$ <command>\n[cwd <folder>]\n\n", counted like a chunk.
  void write_header(std::string_view command, const std::filesystem::path& folder);
  // One chunk, whole, unless it would take the log past the cap: then the
  // marker, once, in its place and in place of every later chunk. Never fails:
  // a chunk that could not be written is not counted.
  void write_run_log(std::string_view chunk);
  // Past the cap too; errors are ignored.
  void write_timeout_footer(std::uint64_t timeout_secs);
  void write_exit_footer(std::optional<int> exit_code, std::uint64_t duration_ms);

  std::uint64_t bytes_written() const;
  bool capped() const;

 private:
  void write_footer(std::string_view text);

  // The header, the chunks and the footer each go whole under this lock.
  mutable std::mutex mutex_;
  UniqueFd fd_;
  std::uint64_t bytes_written_ = 0;
  bool capped_ = false;
};

}  // namespace zelt::run
