#pragma once
// The page's command for one picture of a stored document, by the reference
// its units gave (the file itself, a PDF page, a picture inside the archive).
#include "dispatch/call_context.h"

namespace zelt::commands {

Json render_doc_image(CallContext& ctx);

}  // namespace zelt::commands
