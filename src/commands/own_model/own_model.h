#pragma once
// The settings screen's commands for the user's own model server: the saved
// connection and its key, its context window, and the models of a server
// being set up.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json own_model_status(CallContext& ctx);
Json own_model_set_config(CallContext& ctx);
Json own_model_forget(CallContext& ctx);
Json own_model_window(CallContext& ctx);
Json own_model_list_models(CallContext& ctx);

}  // namespace zelt::commands
