#pragma once
// Which kind of failure a libcurl result code stands for, so that callers can
// tell the user whether a certificate, a time limit or the connection failed.
#include <curl/curl.h>

#include <string_view>

#include "core/http_client.h"

namespace zelt::platform {

// `text` is libcurl's description of the failure. A certificate complaint wins
// over everything else, since TLS libraries report some of them under other
// codes (a handshake failure whose text names the certificate).
HttpFailure classify_curl_failure(CURLcode code, std::string_view text);

}  // namespace zelt::platform
