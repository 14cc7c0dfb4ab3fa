#pragma once
// What one export of a space reads (ExportContext, fixed by the caller) and what
// it gathers step by step (ExportState, consumed by the closing step).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.h"
#include "dispatch/decode.h"
#include "core/seams.h"
#include "sync/export/export_marks.h"
#include "sync/space/machine_identity.h"
#include "sync/space/progress.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// Files larger than this go into the tree in pieces of this size (40 MiB).
inline constexpr std::uint64_t kPartThreshold = 41'943'040;

// Which optional kinds of content a space's sync carries (the `include` of its
// git.json: all three members required there).
struct SyncInclude {
  bool documents = true;
  bool chats = true;
  bool attachments = true;
  ZELT_RECORD(SyncInclude, ZELT_FIELD(documents), ZELT_FIELD(chats), ZELT_FIELD(attachments))
  bool operator==(const SyncInclude&) const = default;
};

// Whether the table travels with these include flags: "chat_attachments" only
// with chats and attachments, other "chat_" tables only with chats, all others
// always (documents only govern copied files).
bool table_in_sync(std::string_view table, const SyncInclude& include);

struct ExportContext {
  std::optional<std::filesystem::path> repository_folder;  // set by the git sync run only
  std::string space_id;
  std::filesystem::path data_dir;
  std::string app_version;
  ProgressSink progress;
  std::uint64_t part_threshold = kPartThreshold;
  MachineIdentity machine;
  SyncInclude include;
  bool track_removals = false;  // remove from the tree what disappeared locally
  bool fresh_start = false;     // rebuilding from nothing: no tombstones, restores or bookkeeping
  // Whether the closing step records what went out (sync_seen stamps, carried
  // and stale deletions). That record tells the git sync which local edits the
  // repository already has, so a bundle, which may never reach anyone, leaves
  // it alone: otherwise a later git import would overwrite an edit that was
  // never pushed, without a conflict copy. A bundle records instead only which
  // records it carried (sync_bundle_sent), so that their later deletions still
  // count as deletions of the space.
  bool record_bookkeeping = true;
  // Where an export into the repository folder keeps what it left in each
  // record file, so that the next one passes over unchanged records without
  // reading their files (export_marks.h); none: every file is read.
  std::optional<std::filesystem::path> marks_file;
  // Called between a record file's read or write and its mark (ExportMarks);
  // empty but in tests.
  ExportMarks::BeforeMark before_mark;
  // Dates the export (exported_at, the pruning's age limit, recent removals);
  // the system clock when none is given.
  const platform::Clock* clock = nullptr;
};

// The current time by the context's clock.
SystemTime export_now(const ExportContext& context);

struct SeenRow {
  std::string table;
  std::string record_id;
  std::string stamp;
};

struct RecordRef {
  std::string table;
  std::string record_id;
};

// A deletion found stale: its record lives again and was exported in the same run.
struct StaleTombstone {
  std::string table;
  std::string record_id;
  std::string deleted_at;
};

struct DocumentFile {
  std::string document_id;
  std::filesystem::path local_path;
  std::string tree_name;
};

struct AttachmentFolder {
  std::string session_id;
  std::string attachment_id;
};

struct ExportState {
  ExportReport report;
  std::vector<SeenRow> seen_rows;               // to write into sync_seen
  std::vector<RecordRef> sent_records;          // every record in the tree, stamped or not
  std::vector<RecordRef> seen_removals;         // to delete from sync_seen
  std::vector<RecordRef> carried_tombstones;    // to mark carried in sync_tombstones
  std::vector<StaleTombstone> stale_tombstones; // to delete from sync_tombstones
  std::vector<std::string> known_workspace_paths;
  std::string workspace_key;                    // sync_seen table_name of the space's workspace files
  std::vector<DocumentFile> documents;
  std::vector<AttachmentFolder> attachment_folders;
  std::set<std::string> written_record_files;
  std::optional<ExportMarks> marks;             // with a marks file: the marks read and those to keep
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

}  // namespace zelt::sync
