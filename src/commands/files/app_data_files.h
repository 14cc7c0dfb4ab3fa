#pragma once
// The page's plain access to files of the application-data directory: hash,
// read, save, delete and open with the desktop's application. Every path the
// page names is checked by the guard of documents/app_data_path.h first.
#include <string_view>

#include "dispatch/call_context.h"

namespace zelt {

inline constexpr std::string_view kFilesLogTarget = "zelt_desktop_lib::commands::files";

namespace commands {
Json file_hash(CallContext& ctx);
Json file_read(CallContext& ctx);
Json file_save(CallContext& ctx);
Json file_delete(CallContext& ctx);
Json file_open_native(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
