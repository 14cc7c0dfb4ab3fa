#pragma once
// Per owner (the front end's chat session), how many calculations passed
// their checks and have not finished yet, and the owners that Stop marked
// while none of their runs was in the page. A mark stops the owner's next run
// to reach the window and never outlives the owner's last registered call.
// Lock order: the counts before the marks, never the other way round.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace zelt::python {

class WaitingOwners {
 public:
  void add(const std::string& owner);
  // One call fewer; the last one takes the owner's mark with it.
  void release(const std::string& owner);
  // Marks the owner when it has a call counted; false when it has none.
  bool mark_if_counted(const std::string& owner);
  // Takes the owner's mark; whether there was one.
  bool take_mark(const std::string& owner);

 private:
  std::mutex counts_mutex_;
  std::map<std::string, std::uint32_t> counts_;
  std::mutex marks_mutex_;
  std::set<std::string> marks_;
};

// One registered call of an owner, undone when released or dropped; a call
// without an owner registers nothing.
class WaitingOwnerGuard {
 public:
  WaitingOwnerGuard(WaitingOwners& owners, std::optional<std::string> owner);
  ~WaitingOwnerGuard() { release(); }
  WaitingOwnerGuard(const WaitingOwnerGuard&) = delete;
  WaitingOwnerGuard& operator=(const WaitingOwnerGuard&) = delete;
  void release();

 private:
  WaitingOwners& owners_;
  std::optional<std::string> owner_;
};

inline WaitingOwnerGuard register_waiting_owner(WaitingOwners& owners, std::optional<std::string> owner) {
  return WaitingOwnerGuard(owners, std::move(owner));
}
inline void release_waiting_owner(WaitingOwnerGuard& guard) { guard.release(); }

}  // namespace zelt::python
