#pragma once
// The sentence for a request to the model server that got no answer.
#include <string>
#include <string_view>

#include "core/http_client.h"

namespace zelt::ai {

// The first that applies: an untrusted certificate, a time limit, a
// connection that could not be made, else a lost connection. `host` is the
// server's label (model_host_label).
std::string describe_request_error(std::string_view host, const platform::HttpError& error);

}  // namespace zelt::ai
