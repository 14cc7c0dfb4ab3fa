/*
 * Drives the HTTP client against local test servers and checks both what the caller gets back and
 * what the servers received. An answer from the server, even a 410 or an unfollowed redirect,
 * comes back as a response, while a broken rule or a failed exchange is thrown as HttpError. The
 * server-side record matters most where secrets are involved: it shows that a refused header was
 * not sent and that credentials did not reach another origin. The https cases depend on the test
 * authority's certificate file being passed with the request.
 */
#include <gtest/gtest.h>

#include "platform/curl_http_client.h"
#include "support/http_server.h"
#include "support/test_certificates.h"

namespace zelt {
namespace {

using platform::HttpError;
using platform::HttpRequest;

TEST(HttpClientTest, AnswersWithStatusHeadersAndBody) {
  testing::TestHttpServer server;
  server.serve("/latest.json", R"({"version":"1.0.0"})");
  server.serve("/gone", "no", 410, "text/plain");
  platform::CurlHttpClient http;

  auto ok = http.send(HttpRequest{.url = server.url("/latest.json")});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, R"({"version":"1.0.0"})");
  EXPECT_EQ(ok.header("content-type"), "application/json");

  auto gone = http.send(HttpRequest{.url = server.url("/gone")});
  EXPECT_EQ(gone.status, 410);
  EXPECT_EQ(gone.body, "no");

  std::string pieces;
  std::uint64_t last_progress = 0;
  // With on_body set, the bytes go to the callback and the response's own body stays empty.
  // Progress is a running total, not the size of a piece: its last value here is 19, the full
  // length of the JSON text.
  auto streamed = http.send(HttpRequest{.url = server.url("/latest.json"),
                                        .on_body = [&](std::string_view s) { pieces += s; return true; },
                                        .on_progress = [&](std::uint64_t n, auto) { last_progress = n; }});
  EXPECT_EQ(streamed.body, "");
  EXPECT_EQ(pieces, R"({"version":"1.0.0"})");
  EXPECT_EQ(last_progress, pieces.size());
}

TEST(HttpClientTest, FailuresAreHttpErrors) {
  testing::TestHttpServer server;
  server.serve("/big", std::string(5000, 'x'));
  // The target is on this very server, so the refusal below comes from the plain http address and
  // not from a change of host.
  server.redirect("/to-plain", "http://127.0.0.1:" + std::to_string(server.port()) + "/big");
  platform::CurlHttpClient http;

  try {
    // The served body has 5000 bytes against a limit of 1000. Going over the limit is an error;
    // the caller does not get a shortened body.
    http.send(HttpRequest{.url = server.url("/big"), .max_body_bytes = 1000});
    FAIL() << "a body over the limit was accepted";
  } catch (const HttpError& e) {
    EXPECT_STREQ(e.what(), "the answer is larger than 1000 bytes");
  }
  // A redirect may only lead to https.
  EXPECT_THROW(http.send(HttpRequest{.url = server.url("/to-plain")}), HttpError);
  EXPECT_THROW(http.send(HttpRequest{.url = "file:///etc/passwd"}), HttpError);

  testing::RefusingPort refusing;
  EXPECT_THROW(http.send(HttpRequest{.url = refusing.url("/")}), HttpError);
}

}  // namespace
}  // namespace zelt

namespace zelt {
namespace {

using platform::HttpError;
using platform::HttpRequest;
using platform::Redirects;
using testing::RecordedRequest;
using testing::TestHttpServer;

TEST(HttpClientTest, RedirectsFollowTheRequestsRule) {
  TestHttpServer here;
  TestHttpServer elsewhere(TestHttpServer::Options{.address = "127.0.0.2"});
  here.serve("/target", "arrived", 200, "text/plain");
  elsewhere.serve("/target", "arrived elsewhere", 200, "text/plain");
  here.redirect("/same", here.url("/target"), 307);
  here.redirect("/relative", "/target", 308);
  here.redirect("/see-other", here.url("/target"), 303);
  here.redirect("/moved", here.url("/target"), 301);
  here.redirect("/cross", elsewhere.url("/target"), 307);
  // Same host but another port. An origin is scheme, host and port together, so this counts as a
  // different server just as another address does.
  here.redirect("/other-port", "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/target", 307);
  here.redirect("/loop", here.url("/loop"), 302);

  struct Case {
    Redirects rule;
    std::string path;
    long status;
    std::string method_at_target;  // empty: the target was not asked
    std::string body_at_target;
  };
  // 307 and 308 repeat the request as it was, so the target sees POST with its body. After 303,
  // and for a POST after 301, the target is asked with GET and without the body. A redirect the
  // rule does not allow is no error: its 307 is handed to the caller.
  const Case cases[] = {
      {Redirects::SameOrigin, "/same", 200, "POST", "secret=1"},
      {Redirects::SameOrigin, "/relative", 200, "POST", "secret=1"},
      {Redirects::SameOrigin, "/see-other", 200, "GET", ""},
      {Redirects::SameOrigin, "/moved", 200, "GET", ""},
      {Redirects::SameOrigin, "/cross", 307, "", ""},
      {Redirects::SameOrigin, "/other-port", 307, "", ""},
      {Redirects::None, "/same", 307, "", ""},
  };
  for (const auto& c : cases) {
    // The server keeps its record across the cases, so only requests from this index on belong to
    // the current one.
    const std::size_t before = here.requests().size();
    platform::CurlHttpClient http;
    auto response = http.send(HttpRequest{.method = "POST",
                                          .url = here.url(c.path),
                                          .headers = {{"Authorization", "Bearer secret"}},
                                          .body = "secret=1",
                                          .redirects = c.rule});
    EXPECT_EQ(response.status, c.status) << c.path;
    auto requests = here.requests();
    std::vector<RecordedRequest> at_target;
    for (std::size_t i = before; i < requests.size(); ++i)
      if (requests[i].path == "/target") at_target.push_back(requests[i]);
    // The redirect itself is the answer here, and its location header must survive so that the
    // caller can decide what to do with it.
    if (c.method_at_target.empty()) {
      EXPECT_TRUE(at_target.empty()) << c.path;
      EXPECT_EQ(response.header("location").has_value(), true) << c.path;
    } else {
      ASSERT_EQ(at_target.size(), 1u) << c.path;
      EXPECT_EQ(at_target[0].method, c.method_at_target) << c.path;
      EXPECT_EQ(at_target[0].body, c.body_at_target) << c.path;
      EXPECT_EQ(response.body, "arrived") << c.path;
    }
  }
  // Checked once after all cases: neither /cross nor any other row may have brought the
  // Authorization header or the body to the second server.
  EXPECT_TRUE(elsewhere.requests().empty()) << "a secret went to another server";

  platform::CurlHttpClient http;
  try {
    http.send(HttpRequest{.url = here.url("/loop"), .redirects = Redirects::SameOrigin});
    FAIL() << "an endless redirect was followed";
  } catch (const HttpError& e) {
    EXPECT_STREQ(e.what(), "Maximum (5) redirects followed");
  }
  // One original request plus five followed redirects make six hits; the sixth redirect answer is
  // the one that raises the error.
  EXPECT_EQ(here.hits("/loop"), 6);
}

TEST(HttpClientTest, AHeaderWithALineBreakIsNeverSent) {
  TestHttpServer server;
  server.serve("/x", "{}");
  platform::CurlHttpClient http;
  // A lone \n or \r is tried as well as the pair, since a check for "\r\n" alone would let the
  // other two through.
  for (const std::string value : {"a\r\nX-Injected: 1", "a\nb", "a\rb"}) {
    try {
      http.send(HttpRequest{.url = server.url("/x"), .headers = {{"Authorization", "Bearer " + value}}});
      FAIL() << "sent";
    } catch (const HttpError& e) {
      // The message must not quote the header, because its value is a credential and error texts
      // get shown or logged.
      EXPECT_EQ(std::string(e.what()).find("Bearer"), std::string::npos);
    }
  }
  EXPECT_THROW(http.send(HttpRequest{.url = server.url("/x"), .headers = {{"X-A\nB", "1"}}}), HttpError);
  // Zero hits prove the refusal happens before the request goes out, for bad values and bad names
  // alike.
  EXPECT_EQ(server.hits("/x"), 0);
}

// The one authority file has to vouch for both loopback addresses and for the name localhost, so
// the address in the request is varied while the file stays the same.
TEST(HttpClientTest, HttpsServersAreCheckedAgainstTheGivenAuthority) {
  TestHttpServer server(TestHttpServer::Options{.https = true});
  TestHttpServer second(TestHttpServer::Options{.https = true, .address = "127.0.0.2"});
  server.serve("/x", "secure");
  second.serve("/x", "secure too");
  platform::CurlHttpClient http;
  const auto ca = testing::test_certificates().ca_file;
  EXPECT_EQ(http.send(HttpRequest{.url = server.url("/x"), .ca_file = ca}).body, "secure");
  EXPECT_EQ(http.send(HttpRequest{.url = second.url("/x"), .ca_file = ca}).body, "secure too");
  EXPECT_EQ(http.send(HttpRequest{.url = "https://localhost:" + std::to_string(server.port()) + "/x", .ca_file = ca})
                .body,
            "secure");
  // Without the test authority the server is unknown, and nothing is accepted.
  EXPECT_THROW(http.send(HttpRequest{.url = server.url("/x")}), HttpError);
}

}  // namespace
}  // namespace zelt
