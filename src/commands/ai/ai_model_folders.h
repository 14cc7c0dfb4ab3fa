#pragma once
// Where the embedding engine looks for its model folder, for the settings
// page that says whether meaning search works and where a model goes, and the
// person's own model folder opened for them to put one in.
#include "dispatch/call_context.h"

namespace zelt::commands {

// {"found": the folder holding model.onnx or null, "looked_in": the folders
// in the order they are tried, "variable": "ZELT_MODEL_DIR", "user_folder":
// the person's own folder, which updates never touch, or null}.
Json ai_model_folders(CallContext& ctx);

// Makes the person's own model folder when it is missing and shows it in the
// file manager; answers its path.
Json ai_open_model_folder(CallContext& ctx);

}  // namespace zelt::commands
