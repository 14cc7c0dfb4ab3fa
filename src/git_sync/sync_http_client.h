#pragma once
// The HTTP client of the git synchronisation's requests to GitHub and GitLab,
// over the core's HTTP seam: one per call site, a time limit for the whole
// exchange, the user agent "Zelt", certificate checks always on (with the
// hosts setting's extra authority file), and no secret carried to another
// server by a redirect.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/http_client.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr std::string_view kAppUserAgent = "Zelt";

class SyncHttpClient {
 public:
  struct Settings {
    // Connecting, sending and reading together.
    std::chrono::milliseconds timeout{20'000};
    std::optional<std::string> user_agent;
    // For requests without a secret; those with one never follow a redirect
    // to another origin, whatever this says.
    platform::Redirects redirects = platform::Redirects::Follow;
    std::filesystem::path ca_file;
  };

  SyncHttpClient(platform::HttpClient& http, Settings settings) : http_(&http), settings_(std::move(settings)) {}

  // Sends with the client's settings. A request that carries a secret (an
  // "Authorization" or "PRIVATE-TOKEN" header, or `body_carries_secret`)
  // follows a redirect only to its own scheme, host and port; any other
  // redirect comes back as its 3xx answer. Throws platform::HttpError with
  // libcurl's message (never a header or a body).
  platform::HttpResponse send(platform::HttpRequest request, bool body_carries_secret = false) const;

  const Settings& settings() const { return settings_; }

 private:
  platform::HttpClient* http_;
  Settings settings_;
};

// A client being built: call sites with settings of their own start here.
struct HttpClientBuilder {
  SyncHttpClient::Settings settings;
  // Throws AppError Other "HTTP client: {}" when the client cannot be made
  // (the extra authority file cannot be read).
  SyncHttpClient build(Core& core) const;
};

// Sets the user agent "Zelt" on a client being built.
void set_app_user_agent(HttpClientBuilder& builder);

// The client of most calls: 20 s per request, the app's user agent. Throws
// AppError Other "HTTP client: {}".
SyncHttpClient build_http_client(Core& core);

using FormFields = std::vector<std::pair<std::string, std::string>>;
// application/x-www-form-urlencoded: ASCII letters, digits and "*-._" kept, a
// space as "+", every other byte as "%XX"; pairs joined by "&" in list order.
std::string form_urlencode(const FormFields& fields);

}  // namespace zelt::git_sync
