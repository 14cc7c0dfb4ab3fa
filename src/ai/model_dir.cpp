#include "ai/model_dir.h"

#include <system_error>
#include <vector>

#include "ai/engine_messages.h"

namespace zelt::ai {

namespace {

bool holds_model(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::exists(folder / "model.onnx", ec);
}

}  // namespace

std::filesystem::path find_model_dir(const ModelSearchInputs& inputs, Logger& log) {
  const auto& cwd = inputs.working_dir;
  const std::filesystem::path exe_dir =
      inputs.executable.has_parent_path() ? inputs.executable.parent_path() : std::filesystem::path(".");
  std::vector<std::filesystem::path> candidates;
  if (inputs.model_dir_variable) candidates.push_back(cwd / *inputs.model_dir_variable);
  candidates.push_back(cwd / "models");
  candidates.push_back(cwd / "resources" / "models");
  candidates.push_back(exe_dir / "models");
  candidates.push_back(exe_dir / ".." / "share" / "zelt" / "models");
  for (const auto& folder : candidates)
    if (holds_model(folder)) return folder;
  log.warn(kAiLogTarget, "{}", kNoModelFolderWarning);
  return cwd / "models";
}

}  // namespace zelt::ai
