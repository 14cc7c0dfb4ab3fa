#pragma once
// A whole space written into one zip file, and such a file merged into a space
// on another computer, with the same tree and the same merge as a git sync.
#include <filesystem>
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"
#include "sync/space/sync_reports.h"

namespace zelt {

struct ExportBundleArgs {
  std::string org_id;
  std::string dest_path;
  ZELT_RECORD(ExportBundleArgs, ZELT_FIELD(org_id), ZELT_FIELD(dest_path))
};

struct ImportBundleArgs {
  std::string org_id;
  std::string src_path;
  ZELT_RECORD(ImportBundleArgs, ZELT_FIELD(org_id), ZELT_FIELD(src_path))
};

// The blocking bodies. The export holds the sync lock for its whole run and
// leaves no file behind when it fails; imports run one at a time, each in its
// own temporary folder below <data>/sync, removed whatever the outcome.
sync::ExportReport write_sync_bundle(Core& core, const std::filesystem::path& data_dir, const ExportBundleArgs& args);
sync::ImportReport read_sync_bundle(Core& core, const std::filesystem::path& data_dir, const ImportBundleArgs& args);

namespace commands {
Json sync_export_bundle(CallContext& ctx);
Json sync_import_bundle(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
