#pragma once
// The hits of one page of fused search: each chunk's place, an excerpt and
// the reason it was found, in plain words.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "workspace/index/search_fusion.h"

namespace zelt::workspace {

// Excerpts of chunks found by meaning only are this many characters long.
inline constexpr std::size_t kExcerptCodePoints = 240;

struct ChunkRow {
  std::string path;
  std::string heading;
  std::string text;
};

// The rows of these chunk ids that still exist, by id, read with one statement.
std::unordered_map<std::string, ChunkRow> read_page_chunks(db::Connection& conn, const std::vector<std::string>& ids);

// {path, heading, excerpt, reason, score}; none when the chunk's row is gone.
std::optional<Json> build_search_hit(const FusedEntry& entry, const std::unordered_map<std::string, ChunkRow>& rows,
                                     const std::unordered_map<std::string, std::string>& snippets);

}  // namespace zelt::workspace
