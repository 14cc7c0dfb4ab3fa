/*
 * Translates calls about the user's own model server into calls to the ai namespace and wraps the
 * results as JSON. A stream sends its messages over the caller's channel while own_model_stream is
 * still running. own_model_cancel is a separate call that names the stream by its request id.
 */
#include "commands/own_model/own_model.h"

#include "ai/own_model/context_window.h"
#include "ai/own_model/model_listing.h"
#include "ai/own_model/own_model_settings.h"
#include "ai/own_model/own_model_stream.h"
#include "commands/own_model/own_model_args.h"

namespace zelt::commands {

Json own_model_status(CallContext& ctx) { return ai::own_model_state(ctx.core()); }

Json own_model_set_config(CallContext& ctx) {
  auto args = ctx.args<SetConfigArgs>();
  return ai::save_own_model(ctx.core(), std::move(args.config), args.key);
}

Json own_model_forget(CallContext& ctx) {
  ai::forget_own_model(ctx.core());
  return nullptr;
}

Json own_model_window(CallContext& ctx) {
  auto window = ai::find_context_window(ctx.core());
  // No known window is an ordinary answer, null, and not an error.
  return window ? Json(*window) : Json(nullptr);
}

Json own_model_list_models(CallContext& ctx) {
  auto args = ctx.args<ListModelsArgs>();
  return ai::list_server_models(ctx.core(), args.base_url, args.key);
}

Json own_model_stream(CallContext& ctx) {
  // The channel is decoded first: its refusal is the one a call with both wrong gets.
  const Channel channel = ctx.channel("onChunk");
  auto args = ctx.args<StreamArgs>();
  // The lambda borrows channel, which ends with this function, so it must not be kept for later.
  // It passes on whatever send returns.
  ai::stream_own_model(ctx.core(), args.request_id, args.body,
                       [&channel](const Json& message) { return channel.send(message); });
  return nullptr;
}

Json own_model_cancel(CallContext& ctx) {
  ai::cancel_own_model_stream(ctx.core(), ctx.key<std::string>("requestId"));
  return nullptr;
}

}  // namespace zelt::commands
