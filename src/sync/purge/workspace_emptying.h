#pragma once
// Emptying a space's workspace folder when its data leaves this computer. The
// removal is irreversible, so it never reaches outside the data directory: a
// space id that is not one plain name, a link on the way to the folder or a
// folder that resolves elsewhere removes nothing.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zelt::sync {

// Removes every entry of <data_dir>/workspace/<space id> except ".git" and
// ".zelt" (a link as a link, a folder with everything below it) and keeps the
// folder itself. The number of entries removed; failures are skipped and not
// counted, and a folder that is missing or refused gives 0.
std::int64_t empty_workspace_folder(const std::filesystem::path& data_dir, std::string_view space_id);

}  // namespace zelt::sync
