/*
 * Turns a failed libcurl transfer into a kind of failure and a clause for the user.
 * classify_curl_failure derives the kind from the result code and libcurl's text;
 * describe_curl_failure takes that kind along with the same code. A certificate or timeout kind
 * settles the wording by itself, and otherwise the code does. The second function never sees the
 * text, so a certificate problem found only there reaches the user through the kind alone.
 */
#include "platform/curl_failures.h"

#include <string>

#include "core/url.h"

namespace zelt::platform {

namespace {

bool names_a_certificate(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // These words must stay in lower case, since they are sought in lowered text: "UnknownIssuer" is
  // found as "unknownissuer".
  for (const char* word : {"certificate", "unknownissuer", "invalid peer"})
    if (lowered.find(word) != std::string::npos) return true;
  return false;
}

// "127.0.0.1:8443", "github.com": the host as the address names it, with its port when it names one.
std::string server_of(std::string_view url) {
  const auto parts = parse_url(url);
  // An address that does not parse or names no host still yields a subject that fits the sentences
  // below.
  if (!parts || !parts->host || parts->host->empty()) return "the server";
  return parts->port ? *parts->host + ":" + std::to_string(*parts->port) : *parts->host;
}

}  // namespace

HttpFailure classify_curl_failure(CURLcode code, std::string_view text) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return HttpFailure::Certificate;
    default:
      break;
  }
  // Must come before the checks on the code: CURLE_SSL_CONNECT_ERROR whose text mentions a
  // certificate becomes Certificate, and without such a word it ends as Other.
  if (names_a_certificate(text)) return HttpFailure::Certificate;
  if (code == CURLE_OPERATION_TIMEDOUT) return HttpFailure::TimedOut;
  if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) return HttpFailure::Connect;
  return HttpFailure::Other;
}

std::string describe_curl_failure(CURLcode code, HttpFailure kind, std::string_view url) {
  const std::string server = server_of(url);
  if (kind == HttpFailure::Certificate)
    return server + " uses a certificate this computer does not trust; on a company network, ask IT for the "
                    "certificate to install";
  if (kind == HttpFailure::TimedOut) return server + " did not answer in time; check the network connection";
  // The code separates cases that share a kind: an unknown host and a refused connection are both
  // Connect, while an unknown proxy is Other.
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "this computer could not find " + server + " on the network; check that it is connected";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "this computer could not find its network proxy; check the network settings";
    case CURLE_COULDNT_CONNECT:
      return server + " did not accept the connection; check the network connection, and that the server is running";
    case CURLE_SSL_CONNECT_ERROR:
      return "no secure connection to " + server + " could be set up; check that the address is right";
    case CURLE_TOO_MANY_REDIRECTS:
      return server + " sent the request on too many times";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return "the connection to " + server + " broke off; check the network connection and try again";
    default:
      return "the exchange with " + server + " failed; check the network connection and try again";
  }
}

}  // namespace zelt::platform
