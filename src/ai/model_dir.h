#pragma once
// Where the model folder (model.onnx and tokenizer.json) is looked for. The
// search runs on every embedding call, from inputs the engine holds: the
// process's own in production, chosen ones in tests.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/log.h"

namespace zelt::ai {

struct ModelSearchInputs {
  // ZELT_MODEL_DIR when it is set and valid UTF-8.
  std::optional<std::string> model_dir_variable;
  // Empty when it cannot be determined (the candidates become relative).
  std::filesystem::path working_dir;
  // The running executable as the system reports it; empty when unknown.
  std::filesystem::path executable;
  // The person's own model folder, <XDG data folder>/zelt/models, which no
  // update touches; empty when there is no home to put it in.
  std::filesystem::path user_dir;
};

// The folders looked in, in order: the variable's folder (relative to the
// working folder; empty names the working folder), then models and
// resources/models below the working folder, then the person's own folder,
// then models and ../share/zelt/models beside the executable (an
// installation's version folder, which the next update replaces: for a
// model that ships with a package).
std::vector<std::filesystem::path> model_dir_candidates(const ModelSearchInputs& inputs);

// The first of them holding an entry named "model.onnx", or none.
std::optional<std::filesystem::path> first_model_dir(const ModelSearchInputs& inputs);

// That folder; none: a warning, and the working folder's "models" all the
// same. With `warned` given, the warning is written only by the call that
// first sets it, so that a machine without a model is told once per process
// rather than on every embedding. Never fails.
std::filesystem::path find_model_dir(const ModelSearchInputs& inputs, Logger& log, std::atomic<bool>* warned = nullptr);

}  // namespace zelt::ai
