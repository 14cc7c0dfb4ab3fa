/*
 * Merges two ranked lists of chunk ids by adding up a share for each position and sorting on the
 * sum. Only the position in a list counts, not any score a search gave.
 */
#include "workspace/index/search_fusion.h"

#include <algorithm>
#include <unordered_map>

namespace zelt::workspace {

namespace {

// Positions count from 0 here, so the first gives 1/61; a chunk first in both lists scores 2/61.
double rank_share(std::size_t position) { return 1.0 / (static_cast<double>(position) + kFusionRankConstant + 1); }

}  // namespace

std::vector<FusedEntry> fuse_search_lists(const std::vector<WordHit>& words, const std::vector<MeaningHit>& meaning) {
  std::vector<FusedEntry> entries;
  // Holds positions, not pointers, because the vector may move its entries as it grows.
  std::unordered_map<std::string, std::size_t> at;
  auto entry_of = [&](const std::string& id) -> FusedEntry& {
    auto [it, added] = at.try_emplace(id, entries.size());
    if (added) entries.push_back(FusedEntry{id});
    return entries[it->second];
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    auto& entry = entry_of(words[i].id);
    entry.score += rank_share(i);
    entry.by_words = true;
  }
  for (std::size_t i = 0; i < meaning.size(); ++i) {
    auto& entry = entry_of(meaning[i].id);
    entry.score += rank_share(i);
    entry.by_meaning = true;
  }
  std::sort(entries.begin(), entries.end(), [](const FusedEntry& a, const FusedEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.id < b.id;
  });
  return entries;
}

}  // namespace zelt::workspace
