#pragma once
// Every live run's process group, kept per core, so that the end of the core
// (the application's exit, zeltctl's, a test's core going) kills what the
// commands started, background children included, instead of leaving it to
// run on. A group stays registered only while its shell is not reaped: until
// then its id cannot name anyone else's group.
#include <sys/types.h>

#include "core/process/unique_fd.h"

namespace zelt {
class Core;
}

namespace zelt::run {

class LiveRunGroup {
 public:
  // Registers the group; when the core is already ending, it is killed at once.
  LiveRunGroup(Core& core, pid_t pgid);
  ~LiveRunGroup();
  LiveRunGroup(const LiveRunGroup&) = delete;
  LiveRunGroup& operator=(const LiveRunGroup&) = delete;

  // Becomes readable when the end of the core has killed the group.
  int stop_fd() const { return stop_.get(); }
  // Leaves the registry; called before the shell is reaped.
  void leave();

 private:
  Core& core_;
  UniqueFd stop_;
  unsigned long long id_ = 0;
};

}  // namespace zelt::run
