#include "ai/own_model/context_window.h"

#include <string>

#include "ai/own_model/model_address.h"
#include "ai/own_model/model_answers.h"
#include "ai/own_model/model_client.h"
#include "ai/own_model/own_model_config.h"
#include "ai/own_model/own_model_key.h"
#include "core/core.h"
#include "core/url.h"
#include "core/utf8_text.h"

namespace zelt::ai {

namespace {

// The body of a successful answer; none for a failed request or another status.
std::optional<std::string> fetch_ok(const ModelClient& client, const std::optional<std::string>& url,
                                    const std::optional<std::string>& key) {
  if (!url) return std::nullopt;
  try {
    auto response = client.get(*url, key);
    if (response.status < 200 || response.status > 299) return std::nullopt;
    return std::move(response.body);
  } catch (const platform::HttpError&) {
    return std::nullopt;
  }
}

// The window the model list gives: the first entry of the model's id decides.
std::optional<std::uint32_t> from_model_list(const std::string& body, const std::string& model) {
  auto list = read_model_list(body);
  if (!list) return std::nullopt;
  for (const auto& entry : *list)
    if (entry.id == model) return entry.max_model_len;
  return std::nullopt;
}

std::optional<std::uint32_t> from_running_models(const std::string& body, const std::string& model) {
  auto running = read_running_models(body);
  if (!running) return std::nullopt;
  for (const auto& entry : *running) {
    if (!same_model_name(entry.name, model) && !same_model_name(entry.model, model)) continue;
    if (entry.context_length && *entry.context_length > 0) return entry.context_length;
    return std::nullopt;
  }
  return std::nullopt;
}

// "scheme://host[:port]" when the address's path is /v1, the only servers
// whose origin answers the probes; none otherwise.
std::optional<std::string> probe_origin(std::string_view address) {
  auto url = parse_url(trim_white_space(address));
  if (!url || !url->host) return std::nullopt;
  std::string_view path = url->path;
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path != "/v1") return std::nullopt;
  std::string origin = url->scheme + "://" + *url->host;
  if (url->port) origin += ":" + std::to_string(*url->port);
  return origin;
}

}  // namespace

std::optional<std::uint32_t> find_context_window(Core& core) {
  const auto data_dir = resolve_app_data_dir(core);
  const auto config = load_own_model_config(data_dir);
  if (!config) return std::nullopt;
  const auto key = read_own_model_key_on_pool(core, config->base_url);
  check_key_transport(config->base_url, key.has_value());
  const ModelClient client = build_model_client(core, config->base_url, core.config().model_server.read);

  if (auto body = fetch_ok(client, model_url(config->base_url, "/models"), key))
    if (auto window = from_model_list(*body, config->model)) return window;

  const auto origin = probe_origin(config->base_url);
  if (!origin) return std::nullopt;
  // The probes ask the server's origin, which the key was not saved for.
  if (auto body = fetch_ok(client, model_url(*origin, "/api/ps"), std::nullopt))
    if (auto window = from_running_models(*body, config->model)) return window;
  if (auto body = fetch_ok(client, model_url(*origin, "/props"), std::nullopt))
    if (auto n_ctx = read_props_context(*body); n_ctx && *n_ctx > 0) return n_ctx;
  return std::nullopt;
}

}  // namespace zelt::ai
