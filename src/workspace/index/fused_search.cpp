/*
 * Answers one page of a search that combines two ranked lists. search_workspace takes a word list
 * from the full-text index and a meaning list from the query's embedding, each up to the page's
 * pool, and fuses them by chunk id. It then cuts out the page and reads just those chunks from the
 * database to build the JSON hits.
 */
#include "workspace/index/fused_search.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "core/core.h"
#include "core/embedder.h"
#include "core/error.h"
#include "workspace/index/chunk_vector_search.h"
#include "workspace/index/chunk_word_search.h"
#include "workspace/index/fts_query.h"
#include "workspace/index/search_fusion.h"
#include "workspace/index/search_hits.h"

namespace zelt::workspace {

namespace {

constexpr std::uint64_t kDefaultLimit = 10;
constexpr std::uint64_t kMaxLimit = 50;
constexpr std::uint64_t kMinPool = 50;

// Each statement runs on a read connection of its own, so that the
// full-text ranking (tens of milliseconds in a large index) holds nobody back;
// under the guard where there is none. A failure leaves the list empty.
std::vector<WordHit> word_hits_or_none(Core& core, const std::string& match, const std::string& org_id,
                                       std::uint64_t pool) {
  const auto search = [&](db::Connection& conn) { return search_workspace_fts(conn, match, org_id, pool); };
  try {
    // An empty answer means no reader was available, and the same search then runs under the
    // guard; an empty list of hits is a result and is returned.
    if (auto hits = core.database().readers().with_reader(search)) return std::move(*hits);
    return db::with_database(core.database(), search);
  } catch (const AppError&) {
    return {};
  }
}

std::vector<MeaningHit> meaning_list(Core& core, const std::string& query, const std::string& org_id,
                                     std::uint64_t pool) {
  std::vector<EmbeddingVector> vectors;
  try {
    // Only the embedding is inside the try, so a failing vector scan below reaches the caller.
    vectors = embed_texts(core, {query});
  } catch (const std::exception&) {
    return {};
  }
  if (vectors.empty()) return {};
  return vector_search_chunks(core, org_id, vectors.front(), pool);
}

}  // namespace

std::vector<WordHit> workspace_word_list(Core& core, const std::string& query, const std::string& org_id,
                                         std::uint64_t pool) {
  const FtsQuery fts = build_fts_query(query);
  if (fts.phrases.empty()) return {};
  auto hits = word_hits_or_none(core, fts.all_terms(), org_id, pool);
  // With a single phrase both match texts are the same, so a second run could find nothing new.
  // For two words, `"red"* "car"*` is followed by `"red"* OR "car"*`. A failed first statement
  // also looks empty and leads here.
  if (hits.empty() && fts.phrases.size() >= 2) hits = word_hits_or_none(core, fts.any_term(), org_id, pool);
  return hits;
}

std::uint64_t SearchPage::pool() const {
  // The sum stops at UINT64_MAX instead of wrapping to a small pool. Limit 10 with offset 45 gives
  // 55, while offset 0 gives 10 and is raised to 50.
  const std::uint64_t wanted = limit > UINT64_MAX - offset ? UINT64_MAX : limit + offset;
  return std::max(kMinPool, wanted);
}

SearchPage search_page(std::optional<std::uint64_t> limit, std::optional<std::uint64_t> offset) {
  SearchPage page;
  if (limit)
    page.limit = *limit == 0 ? 1 : std::min(*limit, kMaxLimit);
  else
    page.limit = kDefaultLimit;
  page.offset = offset.value_or(0);
  return page;
}

Json search_workspace(Core& core, const std::string& org_id, const std::string& query, const SearchPage& page) {
  const std::uint64_t pool = page.pool();
  const auto words = workspace_word_list(core, query, org_id, pool);
  const auto meaning = meaning_list(core, query, org_id, pool);
  const auto fused = fuse_search_lists(words, meaning);

  Json hits = Json::array();
  // Must come before the iterator arithmetic, because the offset has no bound and could point far
  // past the end.
  if (page.offset >= fused.size()) return hits;
  const auto first = fused.begin() + static_cast<std::ptrdiff_t>(page.offset);
  // With 55 fused hits, offset 50 and limit 10, the page ends after the 5 that are left.
  const auto last = first + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(page.limit, fused.end() - first));
  std::vector<std::string> ids;
  for (auto it = first; it != last; ++it) ids.push_back(it->id);
  // One hold of the guard reads all chunks of the page, after both searches and the fusion are
  // done.
  const auto rows =
      db::with_database(core.database(), [&](db::Connection& conn) { return read_page_chunks(conn, ids); });

  std::unordered_map<std::string, std::string> snippets;
  // Snippets come from the word list alone, so a chunk found just by meaning has none in this map.
  for (const auto& hit : words) snippets.try_emplace(hit.id, hit.snippet);
  // A chunk for which no hit can be built is left out, so a page may be shorter than its limit.
  for (auto it = first; it != last; ++it)
    if (auto hit = build_search_hit(*it, rows, snippets)) hits.push_back(std::move(*hit));
  return hits;
}

}  // namespace zelt::workspace
