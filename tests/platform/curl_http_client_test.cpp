#include <gtest/gtest.h>

#include "platform/curl_http_client.h"
#include "support/http_server.h"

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
  server.redirect("/to-plain", "http://127.0.0.1:" + std::to_string(server.port()) + "/big");
  platform::CurlHttpClient http;

  try {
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
