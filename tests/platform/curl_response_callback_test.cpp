/*
 * Checks the order in which a streamed answer reaches its caller: the final status and headers
 * first, then the body in pieces. A small recorder builds the request, and its callbacks append
 * every event to one list that the tests compare with the expected sequence. The cases cover an
 * empty body, a caller that declines the body, a connection cut midway and a chain of redirects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/curl_http_client.h"
#include "support/http_server.h"

namespace zelt {
namespace {

using platform::HttpError;
using platform::HttpHeaders;
using platform::HttpRequest;

// What the caller saw, in order: "status <n>" once the head was in, then "piece <bytes>".
struct Seen {
  std::vector<std::string> steps;
  // The callbacks hold a pointer to this object, so it must stay alive and in place until the
  // request has been sent. The accept flag is copied and becomes the answer of on_response: false
  // declines the body.
  HttpRequest request(const std::string& url, bool accept = true) {
    HttpRequest r;
    r.url = url;
    r.on_response = [this, accept](long status, const HttpHeaders& headers) {
      steps.push_back("status " + std::to_string(status));
      // Other headers are ignored, so the expected lists do not depend on what else the server
      // adds. The server is given "X-Mark" and the match is on "x-mark": names arrive in lower
      // case.
      for (const auto& [k, v] : headers)
        if (k == "x-mark") steps.push_back("header " + v);
      return accept;
    };
    r.on_body = [this](std::string_view piece) {
      steps.push_back("piece " + std::to_string(piece.size()));
      return true;
    };
    return r;
  }
};

TEST(HttpResponseCallbackTest, TheFinalStatusAndHeadersArriveOnceBeforeTheBodyEvenAnEmptyOne) {
  testing::TestHttpServer server;
  server.serve("/file", testing::TestHttpAnswer{.status = 200, .body = "abc", .headers = {{"X-Mark", "one"}}});
  server.serve("/empty", "", 200, "text/plain");
  server.serve("/missing", "no such file", 404, "text/plain");
  platform::CurlHttpClient http;

  const struct {
    std::string path;
    long status;
    std::vector<std::string> steps;
  } cases[] = {
      {"/file", 200, {"status 200", "header one", "piece 3"}},
      {"/empty", 200, {"status 200"}},
      {"/missing", 404, {"status 404", "piece 12"}},
  };
  for (const auto& c : cases) {
    Seen seen;
    auto response = http.send(seen.request(server.url(c.path)));
    EXPECT_EQ(response.status, c.status) << c.path;
    EXPECT_EQ(seen.steps, c.steps) << c.path;
  }
}

// Declining the body is a normal end and not a failure: send returns with the status, no piece is
// delivered, and the 50,000 bytes do not show up in the response either.
TEST(HttpResponseCallbackTest, ARefusedBodyEndsTheExchangeWithItsStatus) {
  testing::TestHttpServer server;
  server.serve("/missing", std::string(50'000, 'x'), 404, "text/plain");
  platform::CurlHttpClient http;
  Seen seen;
  auto response = http.send(seen.request(server.url("/missing"), /*accept=*/false));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "");
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"status 404"}));
}

TEST(HttpResponseCallbackTest, ABodyThatBreaksOffFailsAfterTheStatusArrived) {
  testing::TestHttpServer server;
  testing::TestHttpAnswer cut;
  cut.body = std::string(10'000, 'x');
  cut.cut_after = 1'000;
  server.serve("/cut", cut);
  platform::CurlHttpClient http;
  Seen seen;
  EXPECT_THROW(http.send(seen.request(server.url("/cut"))), HttpError);
  ASSERT_FALSE(seen.steps.empty());
  // Only the first step is fixed. How many pieces arrive before the cut is left open, as that
  // depends on how the connection delivers them.
  EXPECT_EQ(seen.steps.front(), "status 200");
}

TEST(HttpResponseCallbackTest, RedirectsAreStepsNotAnswersAndTheirCountIsTheRequests) {
  // Plain http to this computer: a followed redirect may only lead to https,
  // so the chain is measured with the same-origin rule, which stays on one server.
  testing::TestHttpServer server;
  // Links /r0 to /r1 and so on up to /r9 to /r10, which makes exactly ten redirects before the
  // final answer. A limit of 10 therefore just suffices, and a limit of 5 must fail.
  for (int i = 0; i < 10; ++i) server.redirect("/r" + std::to_string(i), server.url("/r" + std::to_string(i + 1)));
  server.serve("/r10", "end", 200, "text/plain");
  platform::CurlHttpClient http;

  Seen seen;
  HttpRequest ten = seen.request(server.url("/r0"));
  ten.redirects = platform::Redirects::SameOrigin;
  ten.max_redirects = 10;
  EXPECT_EQ(http.send(ten).status, 200);
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"status 200", "piece 3"}));

  HttpRequest five = ten;
  five.max_redirects = 5;
  EXPECT_THROW(http.send(five), HttpError);
}

}  // namespace
}  // namespace zelt
