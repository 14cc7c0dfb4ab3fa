/*
 * Turns an address into a request URL and fills in requests that all carry one client's settings.
 * `build_model_client` fixes the limits and the proxy choice once, `request` copies them into each
 * new request, and `get` hands such a request straight to `send`.
 */
#include "ai/own_model/model_client.h"

#include "core/core.h"
#include "core/url.h"
#include "core/utf8_text.h"

namespace zelt::ai {

platform::HttpResponse ModelClient::get(const std::string& url, const std::optional<std::string>& key) const {
  return send(request("GET", url, key));
}

platform::HttpRequest ModelClient::request(std::string method, std::string url,
                                           const std::optional<std::string>& key) const {
  platform::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  // Without a key there is no Authorization header at all. A key that is present but empty would
  // still add one, so callers pass none instead.
  if (key) request.headers.emplace_back("Authorization", "Bearer " + *key);
  request.redirects = platform::Redirects::None;
  request.connect_timeout = connect_limit_;
  request.stall_timeout = read_limit_;
  request.no_proxy = no_proxy_;
  return request;
}

ModelClient build_model_client(Core& core, std::string_view address, std::chrono::milliseconds read_limit) {
  return ModelClient(core.http(), core.config().model_server.connect, read_limit, is_loopback_address(address));
}

std::optional<std::string> model_url(std::string_view address, std::string_view suffix) {
  auto url = parse_url(std::string(trim_white_space(address)) + std::string(suffix));
  if (!url) return std::nullopt;
  return url->href();
}

}  // namespace zelt::ai
