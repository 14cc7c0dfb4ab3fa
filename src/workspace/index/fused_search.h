#pragma once
// Search of a space's workspace notes by their words and by their meaning at
// once, fused into one ranking and answered a page at a time. It reads the
// index only and never waits for an index update.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "workspace/index/chunk_word_search.h"

namespace zelt {
class Core;
}

namespace zelt::workspace {

struct SearchPage {
  std::uint64_t limit = 10;
  std::uint64_t offset = 0;
  // What each list passes on to the fusion: enough for the page, at least 50.
  std::uint64_t pool() const;
};

// 10 when absent, 1 for 0, at most 50; the offset has no bound.
SearchPage search_page(std::optional<std::uint64_t> limit, std::optional<std::uint64_t> offset);

// The word half: every term, else any term when that finds nothing; empty for
// a query without terms or when the statements fail.
std::vector<WordHit> workspace_word_list(Core& core, const std::string& query, const std::string& org_id,
                                         std::uint64_t pool);

// The hits as a JSON array, best first ([] when nothing matches). A failed
// word search or query embedding leaves that list empty; a failing vector scan
// or page read fails the call (Database).
Json search_workspace(Core& core, const std::string& org_id, const std::string& query, const SearchPage& page);

}  // namespace zelt::workspace
