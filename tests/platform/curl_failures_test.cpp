#include "platform/curl_failures.h"

#include <gtest/gtest.h>

namespace zelt::platform {
namespace {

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

}  // namespace
}  // namespace zelt::platform
