/*
 * Takes photos to a PDF in separate calls: stage each photo, assemble the staged pages, remove the
 * staging folder. Nothing is remembered here between the calls, so the caller brings the folder
 * and the page paths each time. Staging and assembling check their arguments first and then do the
 * file work through run_blocking_work.
 */
#include "commands/photo_doc/photo_documents.h"

#include <vector>

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "commands/files/document_records.h"
#include "core/error.h"
#include "documents/app_data_guard.h"
#include "documents/photos/photo_pdf.h"
#include "documents/photos/stage_photo.h"
#include "documents/photos/staging_cleanup.h"

namespace zelt::commands {

namespace {

// Accepts the four quarter turns as they are written: 360 and -90 are refused, not brought into
// range.
bool is_page_rotation(std::int32_t rotation) {
  return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270;
}

}  // namespace

Json photo_stage_one(CallContext& ctx) {
  auto args = ctx.args<PhotoStageArgs>();
  Core& core = ctx.core();
  // The stem names files in the staging folder, never a path.
  if (args.stem.find('/') != std::string::npos || args.stem.find('\\') != std::string::npos)
    throw AppError::other(fmt::format("Invalid filename: {}", args.stem));
  documents::guard_app_data_path(core, args.staging_dir);
  auto staged = run_blocking_work(core, "Photo staging task panicked",
                                  [&] { return documents::stage_photo(args.src, args.staging_dir, args.stem); });
  return documents::to_json(staged);
}

Json photo_assemble(CallContext& ctx) {
  auto args = ctx.args<PhotoAssembleArgs>();
  Core& core = ctx.core();
  if (args.pages.empty()) throw AppError::other("No photos to assemble");
  documents::guard_app_data_path(core, args.output_path);
  // Filled in the order of args.pages. A bad page throws and drops the whole list: with rotations
  // 0, 90 and 45 and paths that pass the guard, the error is "Invalid rotation 45" and no PDF is
  // begun.
  std::vector<documents::PhotoPageSource> pages;
  pages.reserve(args.pages.size());
  // Every page passes before any file is read.
  for (const auto& page : args.pages) {
    if (!is_page_rotation(page.rotation)) throw AppError::other(fmt::format("Invalid rotation {}", page.rotation));
    documents::guard_app_data_path(core, page.path);
    pages.push_back({page.path, page.rotation});
  }
  auto assembled = run_blocking_work(core, "Assembly task panicked",
                                     [&] { return documents::write_photo_pdf(pages, args.output_path); });
  return documents::to_json(assembled);
}

Json photo_cleanup(CallContext& ctx) {
  auto args = ctx.args<PhotoCleanupArgs>();
  documents::remove_staging_folder(ctx.core(), args.staging_dir);
  return nullptr;
}

}  // namespace zelt::commands
