#pragma once
// The word half of the fused search: chunks of one space that match a
// full-text query, best first, each with its snippet.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"

namespace zelt::workspace {

struct WordHit {
  std::string id;
  std::string path;
  std::string heading;
  std::string snippet;  // up to 24 tokens of the chunk text, " ... " where text is left out
};

// At most `pool` hits in full-text rank order. A match text the engine cannot
// parse fails like any statement (Database).
std::vector<WordHit> search_workspace_fts(db::Connection& conn, std::string_view match, std::string_view org_id,
                                          std::uint64_t pool);

}  // namespace zelt::workspace
