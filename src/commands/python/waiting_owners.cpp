/*
 * Counts the unfinished calls of each owner and keeps a mark for owners that are to be stopped. A
 * guard adds its owner when it is built and takes it back when released, and the last call to go
 * drops the mark as well.
 */
#include "commands/python/waiting_owners.h"

namespace zelt::python {

void WaitingOwners::add(const std::string& owner) {
  std::lock_guard lock(counts_mutex_);
  ++counts_[owner];
}

void WaitingOwners::release(const std::string& owner) {
  std::lock_guard lock(counts_mutex_);
  auto it = counts_.find(owner);
  if (it == counts_.end()) return;
  // A count of 2 becomes 1 and the mark stays. Counts of 0 are not stored, because mark_if_counted
  // takes a key in the map as a waiting call.
  if (it->second > 1) {
    --it->second;
    return;
  }
  counts_.erase(it);
  // Still under the counts' lock, so no new call of the owner slips in between.
  std::lock_guard marks(marks_mutex_);
  marks_.erase(owner);
}

bool WaitingOwners::mark_if_counted(const std::string& owner) {
  {
    std::lock_guard lock(counts_mutex_);
    if (!counts_.count(owner)) return false;
  }
  std::lock_guard marks(marks_mutex_);
  marks_.insert(owner);
  return true;
}

bool WaitingOwners::take_mark(const std::string& owner) {
  std::lock_guard marks(marks_mutex_);
  return marks_.erase(owner) > 0;
}

WaitingOwnerGuard::WaitingOwnerGuard(WaitingOwners& owners, std::optional<std::string> owner)
    : owners_(owners), owner_(std::move(owner)) {
  if (owner_) owners_.add(*owner_);
}

void WaitingOwnerGuard::release() {
  if (owner_) owners_.release(*owner_);
  // Emptied so that the destructor, after an explicit release, does not count the owner down
  // twice.
  owner_.reset();
}

}  // namespace zelt::python
