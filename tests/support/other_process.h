#pragma once
// Another program on this computer that holds a file open, or works in a
// folder, until the test ends it: what git's own command looks like from the
// outside while it writes a lock file, or while `git commit` waits for its
// message with index.lock closed.
#include <sys/types.h>

#include <filesystem>

namespace zelt::testing {

class OtherProcess {
 public:
  // Both are under way when they return; std::runtime_error when the program
  // cannot start.
  static OtherProcess holding_open(const std::filesystem::path& file);
  static OtherProcess working_in(const std::filesystem::path& folder);

  OtherProcess(OtherProcess&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
  OtherProcess& operator=(OtherProcess&&) = delete;
  OtherProcess(const OtherProcess&) = delete;
  ~OtherProcess() { end(); }

  // Kills the program and waits for it.
  void end();

 private:
  explicit OtherProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

}  // namespace zelt::testing
