#pragma once
// Reciprocal-rank fusion of the word and the meaning lists: each list gives
// its n-th chunk 1 / (n + 60), counted from 1, and a chunk in both adds both.
#include <string>
#include <vector>

#include "workspace/index/chunk_vector_search.h"
#include "workspace/index/chunk_word_search.h"

namespace zelt::workspace {

inline constexpr double kFusionRankConstant = 60;

struct FusedEntry {
  std::string id;
  double score = 0;
  bool by_words = false;
  bool by_meaning = false;
};

// One entry per chunk of either list, best first; equal scores by chunk id in
// byte order, so the order is fully determined.
std::vector<FusedEntry> fuse_search_lists(const std::vector<WordHit>& words, const std::vector<MeaningHit>& meaning);

}  // namespace zelt::workspace
