#include "ai/own_model/own_model_stream.h"

#include <exception>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "ai/own_model/model_address.h"
#include "ai/own_model/model_client.h"
#include "ai/own_model/own_model_config.h"
#include "ai/own_model/own_model_key.h"
#include "ai/own_model/refusal_cause.h"
#include "ai/own_model/request_errors.h"
#include "ai/own_model/stream_event.h"
#include "ai/own_model/stream_registry.h"
#include "ai/own_model/utf8_assembly.h"
#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::ai {

namespace {

bool is_success(long status) { return status >= 200 && status <= 299; }

// What the transfer's callbacks saw.
struct Relay {
  std::optional<long> status;
  Utf8Assembly assembly;
  std::string refusal_text;
  // The page did not take a chunk.
  bool page_left = false;
  // A callback threw; the transfer was stopped and this is rethrown.
  std::exception_ptr thrown;
};

// Takes one piece of the answer body: relayed as text for a success, kept
// (up to the limit) for a refusal. False stops the transfer.
bool take_piece(Relay& relay, std::string_view piece, const StreamSend& send) {
  if (!relay.status || !is_success(*relay.status)) {
    relay.refusal_text.append(piece.substr(0, kRefusalTextLimit - relay.refusal_text.size()));
    return relay.refusal_text.size() < kRefusalTextLimit;
  }
  std::string text = relay.assembly.take(piece);
  if (text.empty() || send(stream_event::chunk(std::move(text)))) return true;
  relay.page_left = true;
  return false;
}

std::string broken_off_sentence(const std::string& host, const platform::HttpError& error) {
  if (error.kind() == platform::HttpFailure::TimedOut)
    return fmt::format("{} went quiet in the middle of an answer.", host);
  return fmt::format("Zelt lost the connection to {} in the middle of an answer.", host);
}

// Steps from the saved connection to the closing message, which is returned
// (chunks go out on the way).
Json relay_answer(Core& core, const Json& body, const std::shared_ptr<CancelSignal>& signal,
                  const StreamSend& send) {
  const auto data_dir = resolve_app_data_dir(core);
  const auto config = load_own_model_config(data_dir);
  if (!config) return stream_event::failed("No model of your own is connected.");
  const std::string host = model_host_label(config->base_url);
  const auto key = read_own_model_key_on_pool(core, config->base_url);
  check_key_transport(config->base_url, key.has_value());
  const ModelClient client = build_model_client(core, config->base_url, core.config().model_server.stream_read);
  const auto url = model_url(config->base_url, "/chat/completions");
  if (!url)
    return stream_event::failed(
        describe_request_error(host, platform::HttpError("not an address", platform::HttpFailure::Connect)));

  platform::HttpRequest request = client.request("POST", *url, key);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = dump_compact(body);
  request.cancel = signal;
  Relay relay;
  request.on_response = [&relay](long status, const platform::HttpHeaders&) {
    relay.status = status;
    return true;
  };
  request.on_body = [&relay, &send](std::string_view piece) {
    // Nothing may unwind through the HTTP library's C frames.
    try {
      return take_piece(relay, piece, send);
    } catch (...) {
      relay.thrown = std::current_exception();
      return false;
    }
  };

  std::optional<platform::HttpError> failure;
  try {
    platform::HttpResponse response = client.send(request);
    if (!relay.status) relay.status = response.status;
  } catch (const platform::HttpError& e) {
    failure = e;
  }
  if (relay.thrown) std::rethrow_exception(relay.thrown);
  const bool cancelled = failure && failure->kind() == platform::HttpFailure::Cancelled;

  if (!relay.status) {
    if (cancelled) return stream_event::cancelled();
    return stream_event::failed(describe_request_error(host, *failure));
  }
  if (!is_success(*relay.status)) {
    if (cancelled) return stream_event::cancelled();
    // A refusal cut short (its limit, or a read failure) is judged by what came.
    return stream_event::refused(*relay.status, host,
                                 refusal_cause(*relay.status, utf8_lossy(relay.refusal_text)));
  }
  if (relay.page_left || cancelled) return stream_event::cancelled();
  if (std::string rest = relay.assembly.flush(); !rest.empty()) send(stream_event::chunk(std::move(rest)));
  if (failure) return stream_event::failed(broken_off_sentence(host, *failure));
  return stream_event::finished();
}

}  // namespace

void stream_own_model(Core& core, const std::string& request_id, const Json& body, const StreamSend& send) {
  auto& registry = core.state<StreamRegistry>();
  auto signal = std::make_shared<CancelSignal>();
  if (!registry.start(request_id, signal)) {
    send(stream_event::cancelled());
    return;
  }
  RunningStream entry(registry, request_id, signal);
  Json closing;
  try {
    closing = relay_answer(core, body, signal, send);
  } catch (...) {
    closing = stream_event::failed(to_app_error(std::current_exception()).display());
  }
  // The page may be gone by now; the stream has ended either way.
  send(closing);
}

void cancel_own_model_stream(Core& core, const std::string& request_id) {
  core.state<StreamRegistry>().cancel(request_id);
}

}  // namespace zelt::ai
