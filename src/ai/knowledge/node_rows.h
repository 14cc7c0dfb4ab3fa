#pragma once
// What the rankings by meaning share once ranked: the score as the answer writes it.
#include "core/json.h"

namespace zelt::ai {

// The score, or null when it is not a number.
Json score_json(double score);

}  // namespace zelt::ai
