#pragma once
// A file location written on another computer names a place on that computer;
// before a chat attachment or a document row is written, it is replaced by the
// place the file has in this computer's data directory.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::sync {

// chat_attachments: `storage_path` becomes <data dir>/chat-attachments/<session_id>/<id>/<filename>
// when the three are plain file names. kb_documents: `file_path` becomes
// <data dir>/documents/<name>, the name being the last part of the incoming
// `file_path` or else `filename`, when that is a plain file name. Other tables
// are left alone.
//
// Gives the name of the location column when the row carries a value there that
// could not be placed in the data directory: such a value came from elsewhere
// and must never be used to open a file; the caller replaces it.
std::optional<std::string> localize_file_paths(std::string_view table, Json& row,
                                               const std::filesystem::path& data_dir);

}  // namespace zelt::sync
