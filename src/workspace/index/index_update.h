#pragma once
// The incremental update of a space's workspace index: the files found are
// compared with what the index stores, unchanged ones are passed over, changed
// and new ones are read, chunked, embedded and replaced, and the rows of files
// that have gone are removed. One update runs at a time, in arrival order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/fifo_semaphore.h"
#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::workspace {

struct IndexUpdateResult {
  std::uint64_t files = 0;    // files read and written
  std::uint64_t chunks = 0;   // chunk rows written
  std::uint64_t removed = 0;  // paths whose rows were deleted
  Json to_json() const { return Json{{"files", files}, {"chunks", chunks}, {"removed", removed}}; }
};

// Admits one index update at a time, first come first served (a ticket each).
FifoSemaphore& workspace_index_lock(Core& core);

// Chunks are embedded this many at a time.
inline constexpr std::size_t kIndexEmbedBatch = 32;

// The whole space when `paths` is none, else only the paths it names. Refuses
// an id that cannot name one space folder with Other "Invalid account" (after
// the lock was obtained); fails with the database's error, or Other
// "Workspace index walk failed: {}" when the walk's task ends abnormally.
// A file that cannot be read as UTF-8 is passed over and keeps its rows.
IndexUpdateResult update_workspace_index(Core& core, const std::string& org_id,
                                         const std::optional<std::vector<std::string>>& paths);

}  // namespace zelt::workspace
