#pragma once
// One run of the extraction program: started without a shell as the leader of
// a process group of its own, standard input from /dev/null, both output
// streams read together until they end and the program has ended, all within
// a deadline on the monotonic clock. A run past its deadline has its whole
// group ended (SIGTERM, then SIGKILL two seconds later) and reaped, so no part
// of the program keeps working on a folder that is about to be removed.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelt::documents {

inline constexpr std::chrono::seconds kToolTermGrace{2};
// Enough of the error output for any 500 characters after lossy decoding.
inline constexpr std::size_t kKeptErrorBytes = 4'096;

struct ToolRun {
  bool timed_out = false;
  // The exit code; none when a signal ended the program (or it timed out).
  std::optional<int> exit_code;
  // The start of the error output (at most kKeptErrorBytes); standard output is dropped.
  std::string error_output;
  bool succeeded() const { return !timed_out && exit_code == 0; }
};

// Environment and working folder are this process's. Throws AppError Other
// "Failed to run MinerU: {}" when the program cannot be started or waiting
// and reading fail.
ToolRun run_tool_process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::chrono::steady_clock::time_point deadline);

}  // namespace zelt::documents
