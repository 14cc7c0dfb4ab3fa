/*
 * Writes exported text or bytes to a path from the call. Both commands differ only in how the
 * contents arrive and share write_export for the blank check and the write; they log after it, so
 * a logged export is one that succeeded.
 */
#include "commands/files/export_files.h"

#include <string>
#include <string_view>

#include "commands/files/app_data_files.h"
#include "commands/files/file_records.h"
#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "dispatch/records.h"

namespace zelt::commands {

namespace {

// The path is used exactly as received; only a blank one is refused.
void write_export(const std::string& path, std::string_view bytes) {
  // Trimming serves this test only: " a.txt" keeps its leading space when written.
  if (trim_white_space(path).empty()) throw AppError::other("Empty export path");
  // An existing file loses its old contents, and a link at the end of the path is written through
  // to its target.
  write_file_truncating(path, bytes, FinalLink::Follow);
}

}  // namespace

Json export_write_file(CallContext& ctx) {
  auto args = ctx.args<ExportWriteArgs>();
  write_export(args.path, args.contents);
  ctx.core().log().debug(kFilesLogTarget, "export_write_file: {}", args.path);
  return nullptr;
}

Json export_write_binary(CallContext& ctx) {
  auto args = ctx.args<ExportWriteBinaryArgs>();
  write_export(args.path, std::string_view(reinterpret_cast<const char*>(args.data.data()), args.data.size()));
  ctx.core().log().debug(kFilesLogTarget, "export_write_binary: {} ({} bytes)", args.path, args.data.size());
  return nullptr;
}

}  // namespace zelt::commands
