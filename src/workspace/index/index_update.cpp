/*
 * Brings the stored rows of one space into line with its files. Under a lock it lists the
 * candidates, reads the stored state, removes the paths that are gone, and then reads, chunks,
 * embeds and rewrites each changed file in turn. The database is asked for anew at each step and
 * is not held while files are read or texts embedded. Each file is written in its own transaction,
 * so a failure part way leaves the earlier files done.
 */
#include "workspace/index/index_update.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "core/core.h"
#include "core/embedder.h"
#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "workspace/index/html_text.h"
#include "workspace/index/index_candidates.h"
#include "workspace/index/index_rows.h"
#include "workspace/index/markdown_chunks.h"

namespace zelt::workspace {

namespace {

// One slot kept in the Core's state, so updates of different spaces wait for each other too.
struct IndexLockState {
  FifoSemaphore lock{1};
};

// "." would name the workspace folder itself, so the space would index every
// space's notes; a NUL would cut the folder's name short.
bool is_usable_space_id(const std::string& org_id) {
  // The length 3 is given because the literal contains a NUL; without it the view would end there
  // and the NUL would not be searched for.
  return !org_id.empty() && org_id != "." && org_id.find("..") == std::string::npos &&
         org_id.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

std::vector<std::string> paths_to_remove(const std::unordered_map<std::string, StoredFileState>& stored,
                                         const std::vector<IndexCandidate>& candidates,
                                         const std::optional<std::vector<std::string>>& requested) {
  std::unordered_set<std::string> found;
  for (const auto& c : candidates) found.insert(c.path);
  std::vector<std::string> gone;
  // Without a request the candidates stand for the whole space, so a stored path that is not among
  // them counts as gone. That includes a file which still exists but has grown past the size
  // limit.
  if (!requested) {
    for (const auto& [path, state] : stored)
      if (!found.contains(path)) gone.push_back(path);
    return gone;
  }
  // A path requested twice is still one path removed.
  std::unordered_set<std::string> listed;
  // Only requested paths are considered here, so the rows of other files stay although they are
  // not among the candidates.
  for (const auto& path : *requested)
    if (!found.contains(path) && stored.contains(path) && listed.insert(path).second) gone.push_back(path);
  return gone;
}

// Time and size must both match. A file that gave no chunks has no stored entry, so it is read
// again at each update.
bool is_unchanged(const std::unordered_map<std::string, StoredFileState>& stored, const IndexCandidate& file) {
  const auto it = stored.find(file.path);
  return it != stored.end() && it->second.mtime == file.mtime && it->second.size == file.size;
}

// The file's text, or none when it cannot be read or is not UTF-8.
std::optional<std::string> read_note(Core& core, const std::filesystem::path& file) {
  try {
    auto bytes = core.run_blocking([&] { return read_file(file); });
    if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

bool is_html_path(const std::string& path) {
  const std::string lower = ascii_lower(path);
  return lower.ends_with(".html") || lower.ends_with(".htm");
}

// One vector per chunk; a batch whose call fails keeps none, and the next
// batch is still tried.
std::vector<std::optional<EmbeddingVector>> embed_chunks(Core& core, const std::vector<Chunk>& chunks) {
  // Sized in full at the start, so each vector keeps its chunk's position even when an earlier
  // batch fails.
  std::vector<std::optional<EmbeddingVector>> vectors(chunks.size());
  // 70 chunks make three batches: 0 to 31, 32 to 63 and 64 to 69.
  for (std::size_t start = 0; start < chunks.size(); start += kIndexEmbedBatch) {
    const std::size_t end = std::min(chunks.size(), start + kIndexEmbedBatch);
    std::vector<std::string> texts;
    for (std::size_t i = start; i < end; ++i) texts.push_back(fmt::format("{}\n{}", chunks[i].heading, chunks[i].text));
    try {
      auto batch = embed_texts(core, texts);
      // A reply with fewer vectors than texts fills only the first slots; the rest stay empty.
      for (std::size_t i = start; i < end && i - start < batch.size(); ++i) vectors[i] = batch[i - start];
    } catch (const std::exception&) {
    }
  }
  return vectors;
}

}  // namespace

FifoSemaphore& workspace_index_lock(Core& core) { return core.state<IndexLockState>().lock; }

IndexUpdateResult update_workspace_index(Core& core, const std::string& org_id,
                                         const std::optional<std::vector<std::string>>& paths) {
  // Held until the function returns, so no other update taking this lock can change the rows
  // between the read of the stored state and the writes based on it.
  FifoSemaphore::Slot turn(workspace_index_lock(core));
  // Must come before the id is joined to the folder path below.
  if (!is_usable_space_id(org_id)) throw AppError::other("Invalid account");
  const auto space = resolve_app_data_dir(core) / "workspace" / org_id;

  const auto candidates = run_blocking_work(core, "Workspace index walk failed", [&] {
    return paths ? list_requested_index_files(space, *paths) : walk_space_for_index(space);
  });
  const auto stored =
      db::with_database(core.database(), [&](db::Connection& conn) { return read_stored_index_state(conn, org_id); });

  IndexUpdateResult result;
  const auto gone = paths_to_remove(stored, candidates, paths);
  if (!gone.empty()) {
    db::with_database(core.database(), [&](db::Connection& conn) { remove_index_paths(conn, org_id, gone); });
    result.removed = gone.size();
  }

  for (const auto& file : candidates) {
    if (is_unchanged(stored, file)) continue;
    const auto content = read_note(core, space / file.path);
    if (!content) continue;
    const auto chunks = chunk_markdown(is_html_path(file.path) ? html_to_text(*content) : *content);
    const auto vectors = embed_chunks(core, chunks);
    db::with_database(core.database(),
                      [&](db::Connection& conn) { replace_file_chunks(conn, org_id, file, chunks, vectors); });
    ++result.files;
    result.chunks += chunks.size();
  }
  return result;
}

}  // namespace zelt::workspace
