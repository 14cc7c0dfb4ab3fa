#pragma once
// The workspace's walk searches on disk: files and folders by name, and lines
// of text files. Both search every space's folder; the page keeps what lies in
// its own.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json ws_search(CallContext& ctx);
Json ws_grep(CallContext& ctx);
}  // namespace zelt::commands
