#pragma once
// Requests to the user's own model server, all through the core's HTTP
// client: the configured time limits, no redirect ever followed (a 3xx is the
// answer), no proxy for this computer's addresses, the system's certificate
// checks, and the key as a bearer header only when the caller gives one.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/http_client.h"

namespace zelt {
class Core;
}

namespace zelt::ai {

class ModelClient {
 public:
  // One GET of `url`, with the key as "Bearer" when given. Throws
  // platform::HttpError when no answer came; any status is an answer.
  platform::HttpResponse get(const std::string& url, const std::optional<std::string>& key) const;
  // A request with this client's settings, for the caller to complete (body,
  // callbacks, cancel signal) and `send`.
  platform::HttpRequest request(std::string method, std::string url, const std::optional<std::string>& key) const;
  platform::HttpResponse send(const platform::HttpRequest& request) const { return http_->send(request); }

 private:
  friend ModelClient build_model_client(Core& core, std::string_view address, std::chrono::milliseconds read_limit);
  ModelClient(platform::HttpClient& http, std::chrono::milliseconds connect_limit,
              std::chrono::milliseconds read_limit, bool no_proxy)
      : http_(&http), connect_limit_(connect_limit), read_limit_(read_limit), no_proxy_(no_proxy) {}

  platform::HttpClient* http_;
  std::chrono::milliseconds connect_limit_;
  std::chrono::milliseconds read_limit_;
  bool no_proxy_;
};

// A client for the server at `address`, waiting at most `read_limit` for the
// answer's head and for each next piece of it.
ModelClient build_model_client(Core& core, std::string_view address, std::chrono::milliseconds read_limit);

// The address followed by `suffix` ("/models"), as the URL parser writes it,
// so that what was checked is what is fetched; none when it is no URL.
std::optional<std::string> model_url(std::string_view address, std::string_view suffix);

}  // namespace zelt::ai
