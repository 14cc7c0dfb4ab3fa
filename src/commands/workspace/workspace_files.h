#pragma once
// The workspace's file commands: list, read (text and bytes), write (text,
// keeping the old text as a version, and bytes), make folders, delete and
// rename. The work and the path rule live in src/workspace.
#include <string_view>

#include "dispatch/call_context.h"

namespace zelt {

inline constexpr std::string_view kWorkspaceLogTarget = "zelt_desktop_lib::commands::workspace";

namespace commands {
Json ws_list(CallContext& ctx);
Json ws_read(CallContext& ctx);
Json ws_read_binary(CallContext& ctx);
Json ws_write(CallContext& ctx);
Json ws_write_binary(CallContext& ctx);
Json ws_mkdir(CallContext& ctx);
Json ws_delete(CallContext& ctx);
Json ws_rename(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
