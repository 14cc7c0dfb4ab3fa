#pragma once
// The commands for the user's own model server: the settings screen's (the
// saved connection and its key, its context window, the models of a server
// being set up) and the assistant's answer stream with its cancel.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json own_model_status(CallContext& ctx);
Json own_model_set_config(CallContext& ctx);
Json own_model_forget(CallContext& ctx);
Json own_model_window(CallContext& ctx);
Json own_model_list_models(CallContext& ctx);
Json own_model_stream(CallContext& ctx);
Json own_model_cancel(CallContext& ctx);

}  // namespace zelt::commands
