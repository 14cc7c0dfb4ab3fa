#pragma once
// What a libcurl result code means for the user: which kind of failure it is
// (a certificate, a time limit, the connection), so that callers can word it
// for their place, and the clause that says it in plain words, in place of
// libcurl's own ("Could not resolve host: …"), which only the log keeps.
#include <curl/curl.h>

#include <string>
#include <string_view>

#include "core/http_client.h"

namespace zelt::platform {

// `text` is libcurl's description of the failure. A certificate complaint wins
// over everything else, since TLS libraries report some of them under other
// codes (a handshake failure whose text names the certificate).
HttpFailure classify_curl_failure(CURLcode code, std::string_view text);

// The clause for the failure of an exchange with `url` (no capital, no full
// stop, to follow "Could not reach X: "): what happened, said of the server's
// host (and port, when the address names one), and what to check.
std::string describe_curl_failure(CURLcode code, HttpFailure kind, std::string_view url);

}  // namespace zelt::platform
