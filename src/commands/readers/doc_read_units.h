#pragma once
// The page's command for reading a stored document as numbered units (pages,
// parts of a text, a picture), with the pictures each unit refers to.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json doc_read_units(CallContext& ctx);

}  // namespace zelt::commands
