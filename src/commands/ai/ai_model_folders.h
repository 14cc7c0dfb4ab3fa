#pragma once
// Where the embedding engine looks for its model folder, for the settings
// page that says whether meaning search works and where a model goes.
#include "dispatch/call_context.h"

namespace zelt::commands {

// {"found": the folder holding model.onnx or null, "looked_in": the folders
// in the order they are tried, "variable": "ZELT_MODEL_DIR"}.
Json ai_model_folders(CallContext& ctx);

}  // namespace zelt::commands
