/*
 * Reads both versions of one change and turns them into JSON for display. A workspace file is read
 * as text from the local workspace folder and from the working tree; a record is read as a row
 * from the database and from its file in the tree. A side that cannot be shown stays empty, so the
 * other can still appear, but a bad path, table or id throws before either side is read.
 */
#include "git_sync/views/change_detail.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "sync/space/change_vocabulary.h"
#include "sync/space/workspace_folder.h"
#include "sync/tables/file_names.h"
#include "sync/tables/record_key.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/record_files.h"
#include "sync/tree/tree_readers.h"

namespace zelt::git_sync {

namespace {

namespace fs = std::filesystem;

// The limit itself is still shown: a text file of 524288 bytes is read, one of 524289 bytes gets
// the note "too large to show (512 KB)".
constexpr std::uint64_t kLargestShownText = 524288;

struct FileSide {
  std::optional<std::string> text;
  std::optional<std::string> note;
};

// Up to `size` bytes of the open file; none when a read fails.
std::optional<std::string> read_whole(sync::TreeFile& file, std::uint64_t size) {
  // The whole buffer is allocated up front, so the caller must have limited `size` first, as
  // read_side does.
  std::string bytes(size, '\0');
  std::size_t got = 0;
  try {
    while (got < bytes.size()) {
      const auto n = file.read(bytes.data() + got, bytes.size() - got);
      // A read may return less than asked, hence the loop; 0 means the file ended before `size`,
      // and the buffer is then cut to what arrived.
      if (n == 0) break;
      got += n;
    }
  } catch (const AppError&) {
    return std::nullopt;
  }
  bytes.resize(got);
  return bytes;
}

// One side's file below its root, opened without following a link: a link,
// a folder or a missing file gives neither text nor note.
FileSide read_side(const std::optional<fs::path>& root, std::string_view rel, std::string_view side) {
  FileSide out;
  if (!root) return out;
  std::optional<sync::TreeFile> file;
  try {
    file.emplace(sync::open_file_under(*root, rel));
  } catch (const AppError&) {
    return out;
  }
  const std::uint64_t size = file->size();
  std::string_view reason;
  // The name is judged before the size, so a large file that is not text is reported as not text.
  // Either reason returns before the content is read.
  if (!sync::is_text_file_name(rel))
    reason = "not a text file";
  else if (size > kLargestShownText)
    reason = "too large to show";
  if (!reason.empty()) {
    out.note = fmt::format("{}: {} ({})", side, reason, file_size_text(size));
    return out;
  }
  // Invalid UTF-8 is converted rather than refused. When reading fails, text and note both stay
  // empty, as for a missing file.
  if (auto bytes = read_whole(*file, size)) out.text = utf8_lossy(*bytes);
  return out;
}

ChangeDetail workspace_detail(const fs::path& data_dir, const fs::path& workdir, std::string_view space_id,
                              std::string_view rel) {
  if (!sync::is_safe_relative_path(rel)) throw AppError::other("Not a workspace path");
  auto local = read_side(sync::workspace_folder(data_dir, space_id), rel, "local");
  auto remote = read_side(workdir / "workspace", rel, "remote");
  ChangeDetail detail;
  detail.local_text = std::move(local.text);
  detail.remote_text = std::move(remote.text);
  detail.note = remote.note ? std::move(remote.note) : std::move(local.note);
  return detail;
}

ChangeDetail record_detail(db::Connection& conn, const fs::path& workdir, std::string_view table_name,
                           std::string_view id) {
  const sync::SyncedTable* table = sync::find_synced_table(table_name);
  if (!table) throw AppError::other("Unknown table");
  auto key = sync::key_row_of_record_id(*table, id);
  if (!key) throw AppError::other("Malformed id");
  ChangeDetail detail;
  detail.local = sync::read_row_json(conn, *table, *key);
  // Only the remote side may fail quietly: a missing or malformed record file leaves `remote`
  // empty, while a failure to read the local row above goes to the caller.
  try {
    detail.remote = sync::parse_record_json(sync::read_text_under(workdir, sync::record_file_path(table_name, id))).row;
  } catch (const std::exception&) {
  }
  return detail;
}

template <class T>
Json or_null(const std::optional<T>& value) {
  // An empty side becomes an explicit null, so the object has the same members for records and
  // files.
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

ChangeDetail read_change_detail(db::Connection& conn, const fs::path& data_dir, const fs::path& workdir,
                                std::string_view space_id, std::string_view table, std::string_view id) {
  if (table == "workspace") return workspace_detail(data_dir, workdir, space_id, id);
  return record_detail(conn, workdir, table, id);
}

Json change_detail_json(const ChangeDetail& detail) {
  Json out = Json::object();
  out["local"] = or_null(detail.local);
  out["remote"] = or_null(detail.remote);
  out["local_text"] = or_null(detail.local_text);
  out["remote_text"] = or_null(detail.remote_text);
  out["note"] = or_null(detail.note);
  return out;
}

std::string file_size_text(std::uint64_t bytes) {
  // Integer division drops the rest: 599040 bytes give "585 KB", 1023 bytes give "0 KB" and
  // 1048575 bytes "1023 KB". From 1048576 on the text changes to "1.0 MB".
  if (bytes < 1048576) return fmt::format("{} KB", bytes / 1024);
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1048576.0);
}

}  // namespace zelt::git_sync
