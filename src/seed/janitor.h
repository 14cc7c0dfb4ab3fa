#pragma once
// Removes attachment directories under <data>/chat-attachments whose
// `chat_attachments` rows are gone. Directories only; rows are never deleted.
#include <filesystem>

#include "core/core.h"

namespace zelt {

// Throws the AppError of the row query; every other problem is logged or skipped.
void clean_orphan_attachments(Core& core, const std::filesystem::path& data_dir);

}  // namespace zelt
