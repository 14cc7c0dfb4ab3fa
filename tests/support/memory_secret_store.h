#pragma once
// A keychain in memory: one per test core, so two cores are two computers with
// two keychains. It can be told to refuse writes or to be unreachable.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/secret_store.h"

namespace zelt::testing {

class MemorySecretStore : public platform::SecretStore {
 public:
  platform::SecretLookup read(const platform::SecretEntry& entry) override;
  void write(const platform::SecretEntry& entry, std::string_view secret) override;
  void remove(const platform::SecretEntry& entry) override;

  // Writes throw AppError Keyring with this message while set.
  void fail_writes(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    write_failure_ = std::move(message);
  }
  // Reads answer none with this failure while set, as a missing Secret Service does.
  void make_unreachable(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    read_failure_ = std::move(message);
  }
  // While held, reads wait until release_reads (a keychain that is slow to answer).
  void hold_reads();
  void release_reads();
  // How many reads are waiting for release_reads.
  int reads_waiting() const;
  // The secret of an account of the service, as stored (tests look inside).
  std::optional<std::string> secret(const std::string& service, const std::string& account) const;
  // Every entry: (service, account) → secret.
  std::map<std::pair<std::string, std::string>, std::string> entries() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
  std::optional<std::string> write_failure_;
  std::optional<std::string> read_failure_;
  std::condition_variable released_;
  bool reads_held_ = false;
  int reads_waiting_ = 0;
};

}  // namespace zelt::testing
