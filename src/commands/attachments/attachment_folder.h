#pragma once
// Where one chat attachment lives: chat-attachments/<session_id>/<id> in the
// application-data directory, with the name rules every attachment command
// applies before it touches the disk. An id is one plain folder name, so
// neither "." nor ".." can make the folder the whole attachments tree.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/core.h"

namespace zelt::attachments {

inline constexpr std::string_view kAttachmentsLogTarget = "zelt_desktop_lib::commands::attachments";
inline constexpr std::string_view kAttachmentsFolder = "chat-attachments";

// Not empty, not "." and without "..", "/", "\" or NUL.
bool is_attachment_id(std::string_view id);

// The attachment's folder, created with its parents. Throws AppError Other
// "Failed to get app data dir", Other "Invalid attachment id or session id"
// and Io.
std::filesystem::path resolve_attachment_dir(const Core& core, std::string_view session_id, std::string_view id);

// Throws AppError Other "Invalid filename" for a name holding "/", "\", ".." or NUL.
void check_attachment_filename(std::string_view filename);

// The whole file at `file`, which must not be a symbolic link (kind Io then).
std::string read_attachment_file(const std::filesystem::path& file);

}  // namespace zelt::attachments
