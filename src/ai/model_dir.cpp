/*
 * Builds an ordered list of possible model folders and takes the first one that holds a model. The
 * list is built and the disk looked at afresh on each call, so a model installed while the program
 * runs is found by the next search.
 */
#include "ai/model_dir.h"

#include <system_error>
#include <vector>

#include "ai/engine_messages.h"

namespace zelt::ai {

namespace {

// With an error code given, a folder that cannot be looked into counts as holding no model instead
// of throwing.
bool holds_model(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::exists(folder / "model.onnx", ec);
}

}  // namespace

std::vector<std::filesystem::path> model_dir_candidates(const ModelSearchInputs& inputs) {
  const auto& cwd = inputs.working_dir;
  const std::filesystem::path exe_dir =
      inputs.executable.has_parent_path() ? inputs.executable.parent_path() : std::filesystem::path(".");
  std::vector<std::filesystem::path> candidates;
  // Joining an absolute path replaces the left side: with /work as the working folder, "m" gives
  // /work/m but "/opt/m" gives /opt/m.
  if (inputs.model_dir_variable) candidates.push_back(cwd / *inputs.model_dir_variable);
  candidates.push_back(cwd / "models");
  candidates.push_back(cwd / "resources" / "models");
  if (!inputs.user_dir.empty()) candidates.push_back(inputs.user_dir);
  candidates.push_back(exe_dir / "models");
  candidates.push_back(exe_dir / ".." / "share" / "zelt" / "models");
  return candidates;
}

std::optional<std::filesystem::path> first_model_dir(const ModelSearchInputs& inputs) {
  for (const auto& folder : model_dir_candidates(inputs))
    if (holds_model(folder)) return folder;
  return std::nullopt;
}

std::filesystem::path find_model_dir(const ModelSearchInputs& inputs, Logger& log, std::atomic<bool>* warned) {
  if (auto found = first_model_dir(inputs)) return *found;
  // exchange returns the earlier value, so when several threads get here at once only one of them
  // sees false and writes the warning.
  if (!warned || !warned->exchange(true)) log.warn(kAiLogTarget, "{}", kNoModelFolderWarning);
  return inputs.working_dir / "models";
}

}  // namespace zelt::ai
