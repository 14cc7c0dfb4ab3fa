#include "seed/janitor.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "seed/log_targets.h"

namespace zelt {

// Symbolic links are never followed: a linked folder (session, attachment or the
// whole chat-attachments folder) is left alone, so that nothing outside the data
// directory can be deleted through one.

namespace {

namespace fs = std::filesystem;
using AttachmentKey = std::pair<std::string, std::string>;

std::set<AttachmentKey> catalogued_attachments(Core& core) {
  std::set<AttachmentKey> out;
  db::with_database(core.database(), [&](db::Connection& conn) {
    conn.for_each("SELECT session_id, id FROM chat_attachments", {}, [&](db::Statement& s) {
      if (s.column_type(0) == SQLITE_TEXT && s.column_type(1) == SQLITE_TEXT) out.emplace(s.text(0), s.text(1));
    });
  });
  return out;
}

// The name of a real directory (a link to one does not count) when it is UTF-8 text.
std::optional<std::string> directory_name(const fs::directory_entry& entry) {
  std::error_code ec;
  if (entry.symlink_status(ec).type() != fs::file_type::directory || ec) return std::nullopt;
  auto name = entry.path().filename().native();
  if (!is_valid_utf8(name)) return std::nullopt;
  return name;
}

// The entries of a folder; none when it cannot be listed.
std::optional<std::vector<fs::directory_entry>> list_folder(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::directory_entry> out;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
  if (ec) return std::nullopt;
  return out;
}

// Gives the number of attachment directories removed.
int clean_session(Core& core, const fs::path& session_dir, const std::string& session_id,
                  const std::set<AttachmentKey>& catalogued) {
  const auto entries = list_folder(session_dir);
  if (!entries) return 0;
  int removed = 0;
  for (const auto& entry : *entries) {
    auto name = directory_name(entry);
    if (!name || catalogued.count({session_id, *name})) continue;
    std::error_code remove_ec;
    fs::remove_all(entry.path(), remove_ec);
    if (remove_ec)
      core.log().warn(log_target::kSeed, "[janitor] failed to remove {}: {}", path_text(entry.path()),
                      remove_ec.message());
    else
      ++removed;
  }
  std::error_code ec;
  if (fs::is_empty(session_dir, ec) && !ec) fs::remove(session_dir, ec);
  return removed;
}

}  // namespace

void clean_orphan_attachments(Core& core, const fs::path& data_dir) {
  const auto root = data_dir / "chat-attachments";
  std::error_code ec;
  // A linked folder is not followed (it may lead out of the data directory).
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;

  const auto catalogued = catalogued_attachments(core);

  const auto sessions = list_folder(root);
  if (!sessions) return;
  int removed = 0;
  for (const auto& entry : *sessions) {
    if (auto session_id = directory_name(entry)) removed += clean_session(core, entry.path(), *session_id, catalogued);
  }
  if (removed > 0) core.log().info(log_target::kSeed, "[janitor] reaped {} orphaned attachment directories", removed);
}

}  // namespace zelt
