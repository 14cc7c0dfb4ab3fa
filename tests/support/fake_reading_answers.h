#pragma once
// What the fake model server emits for each of the reading pipeline's calls,
// told apart by the opening of the call's system text: a skim of a two-page
// pump manual, its synthesis with one clarifying question, a deep read with
// two nodes and a link between them, an index, and empty answers for the
// filing and consolidation calls.
#include <string>

#include "core/json.h"

namespace zelt::testing {

// The skim of the two sample pages ("Troubleshooting", pages 1 to 2): also the
// answer to an emit request that names no reading call.
Json sample_reading();

// The "emit" result for a request with this system text.
Json reading_answer_for(const std::string& system_text);

}  // namespace zelt::testing
