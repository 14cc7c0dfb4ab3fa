/*
 * Keeps secrets in a map keyed by service and account, with one mutex over the map, the two
 * failure settings and the gate that holds reads. A read passes the gate first, then the failure
 * setting, then the lookup, so a test can hold a read and still change what it will find.
 */
#include "support/memory_secret_store.h"

#include "core/error.h"

namespace zelt::testing {

platform::SecretLookup MemorySecretStore::read(const platform::SecretEntry& entry) {
  std::unique_lock lock(mutex_);
  ++reads_waiting_;
  // Sleeping gives up the mutex, so writes and release_reads can run meanwhile; with the gate open
  // the read passes straight through.
  released_.wait(lock, [this] { return !reads_held_; });
  --reads_waiting_;
  if (read_failure_) return platform::SecretLookup{std::nullopt, read_failure_};
  auto it = entries_.find({entry.service, entry.account});
  if (it == entries_.end()) return {};
  return platform::SecretLookup{it->second, std::nullopt};
}

void MemorySecretStore::write(const platform::SecretEntry& entry, std::string_view secret) {
  std::lock_guard lock(mutex_);
  // Thrown before the map is touched: a refused write leaves the earlier secret in place.
  if (write_failure_) throw AppError::keyring(*write_failure_);
  entries_[{entry.service, entry.account}] = std::string(secret);
}

void MemorySecretStore::remove(const platform::SecretEntry& entry) {
  std::lock_guard lock(mutex_);
  entries_.erase({entry.service, entry.account});
}

void MemorySecretStore::hold_reads() {
  std::lock_guard lock(mutex_);
  reads_held_ = true;
}

void MemorySecretStore::release_reads() {
  {
    std::lock_guard lock(mutex_);
    reads_held_ = false;
  }
  released_.notify_all();
}

int MemorySecretStore::reads_waiting() const {
  std::lock_guard lock(mutex_);
  return reads_waiting_;
}

std::optional<std::string> MemorySecretStore::secret(const std::string& service, const std::string& account) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find({service, account});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::map<std::pair<std::string, std::string>, std::string> MemorySecretStore::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace zelt::testing
