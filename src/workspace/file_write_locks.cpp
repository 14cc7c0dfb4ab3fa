/*
 * Gives each file its own mutex, so writers of one file take turns while writers of different
 * files do not wait for each other. hold() finds or makes the mutex under mutex_, Held's
 * constructor does the waiting, and Held's destructor unlocks it and calls release(), which drops
 * the map entry once nobody shares the mutex.
 */
#include "workspace/file_write_locks.h"

#include <system_error>
#include <utility>

namespace zelt::workspace {

namespace {

// Links and "." resolved as far as the path exists; the new file's name kept.
std::string location_key(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
  if (ec) key = std::filesystem::absolute(file, ec).lexically_normal();
  return key.native();
}

}  // namespace

FileWriteLocks::Held::Held(FileWriteLocks& owner, std::string key, std::shared_ptr<std::mutex> lock)
    : owner_(owner), key_(std::move(key)), lock_(std::move(lock)), held_(*lock_) {}

FileWriteLocks::Held::~Held() {
  held_.unlock();
  owner_.release(key_, std::move(lock_));
}

FileWriteLocks::Held FileWriteLocks::hold(const std::filesystem::path& file) {
  std::string key = location_key(file);
  std::shared_ptr<std::mutex> lock;
  {
    std::lock_guard guard(mutex_);
    auto& slot = locks_[key];
    lock = slot.lock();
    if (!lock) {
      lock = std::make_shared<std::mutex>();
      slot = lock;
    }
  }
  // mutex_ is already free here, because the constructor may block for as long as another write
  // lasts.
  return Held(*this, std::move(key), std::move(lock));
}

void FileWriteLocks::release(const std::string& key, std::shared_ptr<std::mutex> lock) {
  std::lock_guard guard(mutex_);
  // The caller's own reference has to go before the test, or expired() would never be true and the
  // entry would stay in the map.
  lock.reset();
  if (auto it = locks_.find(key); it != locks_.end() && it->second.expired()) locks_.erase(it);
}

}  // namespace zelt::workspace
