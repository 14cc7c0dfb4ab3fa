#include "commands/ai/ai_model_folders.h"

#include "core/embedder.h"

namespace zelt::commands {

Json ai_model_folders(CallContext& ctx) {
  const auto folders = model_folders(ctx.core());
  Json looked_in = Json::array();
  for (const auto& folder : folders.looked_in) looked_in.push_back(folder.lexically_normal().string());
  return Json{{"found", folders.found ? Json(folders.found->lexically_normal().string()) : Json(nullptr)},
              {"looked_in", std::move(looked_in)},
              {"variable", "ZELT_MODEL_DIR"}};
}

}  // namespace zelt::commands
