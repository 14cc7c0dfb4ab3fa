/*
 * Reports the model folders and opens the person's own one. Both commands ask model_folders afresh
 * on each call, so they name the same folder and see changes without a restart.
 */
#include "commands/ai/ai_model_folders.h"

#include <fmt/format.h>

#include "core/embedder.h"
#include "core/error.h"
#include "core/files.h"

namespace zelt::commands {

namespace {

// Normalised as text only, without touching the disk, so a folder that does not exist can still be
// shown.
Json folder_text(const std::filesystem::path& folder) { return Json(path_text(folder.lexically_normal())); }

}  // namespace

Json ai_model_folders(CallContext& ctx) {
  const auto folders = model_folders(ctx.core());
  Json looked_in = Json::array();
  for (const auto& folder : folders.looked_in) looked_in.push_back(folder_text(folder));
  return Json{{"found", folders.found ? folder_text(*folders.found) : Json(nullptr)},
              {"looked_in", std::move(looked_in)},
              {"variable", "ZELT_MODEL_DIR"},
              {"user_folder", folders.user_folder.empty() ? Json(nullptr) : folder_text(folders.user_folder)}};
}

Json ai_open_model_folder(CallContext& ctx) {
  Core& core = ctx.core();
  const auto folder = model_folders(core).user_folder;
  // Checked before anything is created or opened; ai_model_folders answers null for the same empty
  // path.
  if (folder.empty()) throw AppError::other("This computer has no home folder to keep a model folder in.");
  core.run_blocking([&] { create_dirs(folder); });
  try {
    core.file_opener().open_folder(folder);
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("Could not open {}: {}", path_text(folder), e.what()));
  }
  return folder_text(folder);
}

}  // namespace zelt::commands
