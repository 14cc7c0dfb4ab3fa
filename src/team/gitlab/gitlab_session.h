#pragma once
// The requests of one GitLab command: one client, the server base and the
// token, with JSON bodies sent as such and the sentence of a server that gave
// no answer.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "git_sync/sync_http_client.h"

namespace zelt {
class Core;
}

namespace zelt::team {

struct GitlabSession {
  Core& core;
  std::string base;   // the server base
  std::string token;  // sent in PRIVATE-TOKEN; never logged
  git_sync::SyncHttpClient client;

  // A session with a new GitLab client (AppError Other "HTTP client: {}").
  static GitlabSession open(Core& core, std::string base, std::string token);

  // `path` under "{base}/api/v4/", with its query. Throws platform::HttpError
  // when no answer came.
  platform::HttpResponse exchange(std::string_view method, std::string_view path,
                                  const std::optional<Json>& body = std::nullopt) const;
  // The same, with AppError Other "Could not reach {}: {}" for no answer.
  platform::HttpResponse send(std::string_view method, std::string_view path,
                              const std::optional<Json>& body = std::nullopt) const;
  // gitlab_error_message of a body, the token never shown.
  std::string message_of(const Json& body) const;
};

// 200 to 299.
inline bool gitlab_succeeded(long status) { return status >= 200 && status <= 299; }

}  // namespace zelt::team
