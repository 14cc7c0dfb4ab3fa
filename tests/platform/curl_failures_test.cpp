/*
 * Checks the two steps that turn a failed libcurl transfer into something a user can read. First a
 * result code and libcurl's error text become a kind of failure; then the code, that kind and the
 * requested address become a clause of advice. Each test walks a table and compares whole values,
 * so changing one word of a clause means changing its row here. No network is used: codes and
 * texts are passed in directly.
 */
#include "platform/curl_failures.h"

#include <gtest/gtest.h>

namespace zelt::platform {
namespace {

// The code alone does not decide, because the same code can stand for different troubles.
// CURLE_RECV_ERROR is Certificate with "Invalid peer certificate" but Other with "Connection reset
// by peer", so the error text has to be looked at as well.
TEST(CurlFailuresTest, EachResultCodeHasItsKindAndACertificateComplaintWins) {
  struct Case {
    CURLcode code;
    const char* text;
    HttpFailure kind;
  };
  const Case cases[] = {
      {CURLE_PEER_FAILED_VERIFICATION, "SSL peer certificate or SSH remote key was not OK", HttpFailure::Certificate},
      {CURLE_SSL_CERTPROBLEM, "problem with the local client certificate", HttpFailure::Certificate},
      {CURLE_SSL_ISSUER_ERROR, "issuer check failed", HttpFailure::Certificate},
      {CURLE_SSL_CONNECT_ERROR, "OpenSSL: error:0A000086:SSL routines::certificate verify failed",
       HttpFailure::Certificate},
      {CURLE_SSL_CONNECT_ERROR, "schannel: SEC_E_UNTRUSTED_ROOT UnknownIssuer", HttpFailure::Certificate},
      {CURLE_RECV_ERROR, "Invalid peer certificate", HttpFailure::Certificate},
      {CURLE_OPERATION_TIMEDOUT, "Connection timed out after 10001 milliseconds", HttpFailure::TimedOut},
      {CURLE_COULDNT_CONNECT, "Failed to connect to 127.0.0.1 port 9: Connection refused", HttpFailure::Connect},
      {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: models.invalid", HttpFailure::Connect},
      {CURLE_RECV_ERROR, "Connection reset by peer", HttpFailure::Other},
      {CURLE_GOT_NOTHING, "Empty reply from server", HttpFailure::Other},
      {CURLE_SSL_CONNECT_ERROR, "wrong version number", HttpFailure::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_curl_failure(c.code, c.text), c.kind) << c.text;
}

TEST(CurlFailuresTest, EachFailureIsSaidInPlainWordsOfTheServerWithWhatToCheck) {
  struct Case {
    CURLcode code;
    HttpFailure kind;
    const char* url;
    const char* clause;
  };
  const Case cases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, HttpFailure::Connect, "https://cdn.jsdelivr.net/pyodide/v314.0.7/full/pyodide-lock.json",
       "this computer could not find cdn.jsdelivr.net on the network; check that it is connected"},
      {CURLE_COULDNT_CONNECT, HttpFailure::Connect, "https://127.0.0.1:9/x",
       "127.0.0.1:9 did not accept the connection; check the network connection, and that the server is running"},
      {CURLE_OPERATION_TIMEDOUT, HttpFailure::TimedOut, "https://api.github.com/user",
       "api.github.com did not answer in time; check the network connection"},
      {CURLE_SSL_CONNECT_ERROR, HttpFailure::Certificate, "https://gitlab.example.org/api/v4/user",
       "gitlab.example.org uses a certificate this computer does not trust; on a company network, ask IT for the "
       "certificate to install"},
      {CURLE_SSL_CONNECT_ERROR, HttpFailure::Other, "https://gitlab.example.org/",
       "no secure connection to gitlab.example.org could be set up; check that the address is right"},
      {CURLE_RECV_ERROR, HttpFailure::Other, "https://github.com/login/device/code",
       "the connection to github.com broke off; check the network connection and try again"},
      {CURLE_COULDNT_RESOLVE_PROXY, HttpFailure::Other, "https://github.com/",
       "this computer could not find its network proxy; check the network settings"},
      {CURLE_UNSUPPORTED_PROTOCOL, HttpFailure::Other, "not an address",
       "the exchange with the server failed; check the network connection and try again"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_curl_failure(c.code, c.kind, c.url), c.clause) << c.url;
}

}  // namespace
}  // namespace zelt::platform
