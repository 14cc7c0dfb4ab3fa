#pragma once
// Where a write of a space's workspace file lands, and the write itself. The
// place is found as opening the file would find it, so that a link inside the
// space (the shell-command runner can make one) cannot carry the write out of
// the space's folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace zelt::versions {

// <data>/workspace/<space id>/<path>, resolved: every link on the way
// followed, one in the last place too, even when it leads to a name that does
// not exist yet. None when the space id cannot name one folder, or when the
// place lies not strictly inside the space's folder (itself resolved the same
// way), or links nest too deep. The path must be a safe relative path.
std::optional<std::filesystem::path> resolve_space_file(const std::filesystem::path& data_dir,
                                                        std::string_view space_id, std::string_view path);

// Writes the text to a resolved file: missing folders are made (0777 before
// the file-creation mask), the bytes go to a hidden temporary beside the file
// and are renamed over it, so a crash never leaves half a file, and a file
// already there keeps its permission bits. AppError Io.
void write_workspace_file(const std::filesystem::path& file, std::string_view text);

}  // namespace zelt::versions
