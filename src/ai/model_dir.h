#pragma once
// Where the model folder (model.onnx and tokenizer.json) is looked for. The
// search runs on every embedding call, from inputs the engine holds: the
// process's own in production, chosen ones in tests.
#include <filesystem>
#include <optional>
#include <string>

#include "core/log.h"

namespace zelt::ai {

struct ModelSearchInputs {
  // ZELT_MODEL_DIR when it is set and valid UTF-8.
  std::optional<std::string> model_dir_variable;
  // Empty when it cannot be determined (the candidates become relative).
  std::filesystem::path working_dir;
  // The running executable as the system reports it; empty when unknown.
  std::filesystem::path executable;
};

// The first folder holding an entry named "model.onnx": the variable's folder
// (relative to the working folder; empty names the working folder), then
// models and resources/models below the working folder, then models and
// ../share/zelt/models beside the executable. None: a warning, and the working
// folder's "models" all the same. Never fails.
std::filesystem::path find_model_dir(const ModelSearchInputs& inputs, Logger& log);

}  // namespace zelt::ai
