#pragma once
// One lock per workspace file for the text write: from reading the old text
// to the end of the write nobody else writes that file, so two writes at once
// cannot both read the same old text and replace the first one's text without
// its copy being kept. Kept in the core's state; keyed by the file's
// canonical location, so two spellings of one file share one lock.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zelt::workspace {

class FileWriteLocks {
 public:
  // Held while it lives; the entry goes when nobody holds or waits for it.
  class Held {
   public:
    Held(FileWriteLocks& owner, std::string key, std::shared_ptr<std::mutex> lock);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    FileWriteLocks& owner_;
    std::string key_;
    std::shared_ptr<std::mutex> lock_;
    std::unique_lock<std::mutex> held_;
  };

  // Waits until the file is free, then holds it.
  Held hold(const std::filesystem::path& file);

 private:
  void release(const std::string& key, std::shared_ptr<std::mutex> lock);

  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<std::mutex>> locks_;
};

}  // namespace zelt::workspace
