#pragma once
// A stored document as text in one answer: through MinerU when it is
// installed, else through the basic PDF, slide-deck and word-processing
// readers; text files as they are, and a notice for pictures.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json file_extract_text(CallContext& ctx);
}  // namespace zelt::commands
