#include "sync/import/record_read_ahead.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "core/usable_cores.h"

namespace zelt::sync {

namespace {

// Records waiting at most; past a few hundred the helpers gain nothing.
constexpr std::size_t kWindow = 256;
// Below this many files one thread reads them all.
constexpr std::size_t kFilesPerHelper = 64;
constexpr unsigned kMaxHelpers = 7;

unsigned helpers_for(std::size_t files) {
  const unsigned cores = usable_cores();
  const auto wanted = static_cast<unsigned>(std::min<std::size_t>(files / kFilesPerHelper, kMaxHelpers));
  return std::min(wanted, cores > 1 ? cores - 1 : 0u);
}

// One file reader per thread, so that each keeps its own folder open.
class ReadersByThread {
 public:
  explicit ReadersByThread(const SyncTree& tree) : tree_(tree) {}
  TreeFileReader& mine() {
    std::lock_guard lock(mutex_);
    auto& reader = readers_[std::this_thread::get_id()];
    if (!reader) reader = std::make_unique<TreeFileReader>(tree_);
    return *reader;
  }

 private:
  const SyncTree& tree_;
  std::mutex mutex_;
  std::unordered_map<std::thread::id, std::unique_ptr<TreeFileReader>> readers_;
};

}  // namespace

RecordReadAhead::RecordReadAhead(const SyncTree& tree, const std::vector<std::string>& paths,
                                 const SyncedTable& table)
    : ahead_(paths.size(), kWindow, helpers_for(paths.size()),
             [&tree, &paths, &table, readers = std::make_shared<ReadersByThread>(tree)](std::size_t i) {
               const std::string& path = paths[i];
               if (!is_record_file_name(path)) return CheckedRecord{};
               return check_record_file(path, readers->mine().read(path), table);
             }) {}

}  // namespace zelt::sync
