#pragma once
// The update a person starts from a terminal (`zelt --update`): the same check,
// download, signature check and install as the window's, against the build's
// own feed and key, with one sentence that tells how it went.
#include <string>

#include "core/config.h"
#include "core/http_client.h"

namespace zelt::platform {

struct UpdateNowOutcome {
  bool ok = false;
  std::string sentence;
};

UpdateNowOutcome update_now(HttpClient& http, const AppConfig& config);

}  // namespace zelt::platform
