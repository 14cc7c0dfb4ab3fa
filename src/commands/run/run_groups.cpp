#include "commands/run/run_groups.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

#include "core/core.h"
#include "core/error.h"

namespace zelt::run {

namespace {

struct Member {
  pid_t pgid;
  int stop_fd;
};

struct RunGroupRegistry {
  std::once_flag subscribed;
  ShutdownSignal::Subscription on_shutdown;
  std::mutex mutex;
  std::map<unsigned long long, Member> members;
  unsigned long long next_id = 1;

  // Under the lock, so that no member leaves (and gets reaped) in between.
  void kill_all() {
    std::lock_guard lock(mutex);
    for (const auto& [id, member] : members) {
      ::kill(-member.pgid, SIGKILL);
      const std::uint64_t one = 1;
      (void)!::write(member.stop_fd, &one, sizeof one);
    }
  }
};

}  // namespace

LiveRunGroup::LiveRunGroup(Core& core, pid_t pgid)
    : core_(core), stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!stop_.valid()) throw AppError::io_errno(errno);
  auto& registry = core.state<RunGroupRegistry>();
  // Outside the registry's lock: a core that is already ending calls back at once.
  std::call_once(registry.subscribed,
                 [&] { registry.on_shutdown = core.shutdown().subscribe([&registry] { registry.kill_all(); }); });
  {
    std::lock_guard lock(registry.mutex);
    id_ = registry.next_id++;
    registry.members.emplace(id_, Member{pgid, stop_.get()});
  }
  // Raised between the subscription and the entry above: the subscribers did
  // not see this group, so it goes now.
  if (core.shutdown().raised()) registry.kill_all();
}

LiveRunGroup::~LiveRunGroup() { leave(); }

void LiveRunGroup::leave() {
  if (id_ == 0) return;
  auto& registry = core_.state<RunGroupRegistry>();
  std::lock_guard lock(registry.mutex);
  registry.members.erase(id_);
  id_ = 0;
}

}  // namespace zelt::run
