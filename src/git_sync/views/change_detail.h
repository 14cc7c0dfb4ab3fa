#pragma once
// One change of a change list side by side: the version this computer holds
// and the version in the space's repository working tree, as rows for a
// record and as texts for a workspace file. Reads only; neither side is read
// through a link or outside its folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::git_sync {

struct ChangeDetail {
  std::optional<Json> local;
  std::optional<Json> remote;
  std::optional<std::string> local_text;
  std::optional<std::string> remote_text;
  std::optional<std::string> note;  // why a file's text is not shown; the remote side's when both have one
};

// `table` is a synced table, with `id` its record id, or "workspace", with `id`
// a path below the space's workspace folder. AppError Other "Not a workspace
// path", "Unknown table" or "Malformed id"; Database when the local row cannot
// be read. A missing or unreadable file is no failure. The caller holds the
// database guard.
ChangeDetail read_change_detail(db::Connection& conn, const std::filesystem::path& data_dir,
                                const std::filesystem::path& workdir, std::string_view space_id,
                                std::string_view table, std::string_view id);

// The members local, remote, local_text, remote_text, note, in this order.
Json change_detail_json(const ChangeDetail& detail);

// "585 KB" below 1 MiB (whole KiB, rounded down), else "3.0 MB" (one decimal).
std::string file_size_text(std::uint64_t bytes);

}  // namespace zelt::git_sync
