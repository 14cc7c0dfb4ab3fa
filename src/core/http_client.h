#pragma once
// Outgoing HTTP(S) requests: the seam every subsystem that talks to a server
// goes through. Production implements it with libcurl (src/platform), tests
// point it at servers on 127.0.0.1.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cancel_signal.h"

namespace zelt::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Which redirects an exchange follows, at most `HttpRequest::max_redirects` in a row.
enum class Redirects {
  // Any, but only onto https.
  Follow,
  // Only to the same scheme, host and port: a request that carries a secret
  // (a header or its body) must never take it to another server. Any other
  // redirect reaches the caller as its 3xx answer.
  SameOrigin,
  // None: every 3xx answer reaches the caller.
  None,
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // A value holding CR or LF is never sent: the request fails instead.
  HttpHeaders headers;
  std::string body;
  Redirects redirects = Redirects::Follow;
  // How many redirects in a row are followed before the exchange fails.
  int max_redirects = 5;
  // A certificate-authority file that servers may also be checked against
  // (tests' own authority); empty: the system's certificates only.
  std::filesystem::path ca_file;
  std::chrono::milliseconds connect_timeout{30'000};
  // The whole exchange; zero waits as long as data keeps coming.
  std::chrono::milliseconds timeout{0};
  // Gives up when no byte arrives for this long: the wait for the answer's
  // head, and then for each next piece (zero: waits forever). A slow but
  // steady server is never cut off, however low its rate.
  std::chrono::milliseconds stall_timeout{60'000};
  // Never through a proxy, whatever the environment says (this computer's
  // own servers). Otherwise the environment's proxy settings apply.
  bool no_proxy = false;
  // Refuses a response body larger than this (zero: no limit).
  std::uint64_t max_body_bytes = 0;
  // Receives the body piece by piece instead of collecting it; returning false
  // ends the transfer.
  std::function<bool(std::string_view)> on_body;
  // Called as the body arrives: bytes so far and the announced total, if any.
  std::function<void(std::uint64_t, std::optional<std::uint64_t>)> on_progress;
  // Called once with the final answer's status and headers (names in lower
  // case), before its first body piece and also when the body is empty.
  // Returning false refuses the body: the exchange ends there and answers the
  // status and headers without a body.
  std::function<bool(long, const HttpHeaders&)> on_response;
  // Raised from another thread, ends the exchange at once, whatever it waits
  // for (the connection, the head, the next piece), with HttpFailure::Cancelled.
  // Raised before the exchange starts, nothing is sent.
  std::shared_ptr<CancelSignal> cancel;
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;  // names in lower case, in arrival order
  std::string body;     // empty when `on_body` took it
  // The first value of a header (name in lower case).
  std::optional<std::string> header(std::string_view name) const;
};

// What kind of failure an exchange met, as far as a sentence for the user
// needs to tell them apart.
enum class HttpFailure {
  // The server's certificate was not accepted.
  Certificate,
  // A time limit ran out: connecting, the whole exchange or a silent stretch.
  TimedOut,
  // No connection could be made (refused, or the name did not resolve).
  Connect,
  // The request's cancel signal was raised.
  Cancelled,
  Other,
};

// A failed exchange: no connection, TLS refused, timeout, body too large. An
// answer with any HTTP status is not a failure. The message is a clause a
// person can read after "Could not reach X: " (no capital, no full stop);
// the HTTP library's own words, when they differ, are the details, for the log.
class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& message, HttpFailure kind = HttpFailure::Other, std::string details = {})
      : std::runtime_error(message), kind_(kind), details_(std::move(details)) {}
  HttpFailure kind() const { return kind_; }
  const std::string& details() const { return details_; }

 private:
  HttpFailure kind_;
  std::string details_;
};

// The sentence for an answer whose status counts as a failure: "HTTP status
// 404 for https://host/x".
std::string http_status_text(long status, std::string_view url);

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Throws HttpError with a sentence describing the failure.
  virtual HttpResponse send(const HttpRequest& request) = 0;
};

}  // namespace zelt::platform
