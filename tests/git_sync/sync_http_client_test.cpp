/*
 * Tests the HTTP client that git sync uses: its form encoding, the settings it takes from the app,
 * its failure on a bad authority file and its handling of redirects. The requests go to local
 * HTTPS servers that record what reached them, so a test can check the answer as well as whether a
 * second server was contacted.
 */
#include "git_sync/sync_http_client.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/http_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

using testing::TestHttpServer;

TEST(SyncHttpClientTest, FormBodiesUseTheFormEncoding) {
  struct Case {
    FormFields fields;
    std::string body;
  };
  // Spaces become "+", and "*-._" stay as they are while "~" is escaped. Other text is escaped
  // byte by byte in UTF-8, so "ë" gives %C3%AB. An empty value keeps its "=", and no fields give
  // an empty body.
  const Case cases[] = {
      {{{"client_id", "Iv1.abc"}, {"grant_type", "refresh_token"}},
       "client_id=Iv1.abc&grant_type=refresh_token"},
      {{{"scope", "repo read:org"}}, "scope=repo+read%3Aorg"},
      {{{"a&b", "c=d"}, {"e", "f/g?h~i"}}, "a%26b=c%3Dd&e=f%2Fg%3Fh%7Ei"},
      {{{"name", "Zoë *-._"}}, "name=Zo%C3%AB+*-._"},
      {{{"empty", ""}}, "empty="},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(form_urlencode(c.fields), c.body);
}

TEST(SyncHttpClientTest, RequestsGoWithTheAppsSettings) {
  TestHttpServer server(TestHttpServer::Options{.https = true});
  server.serve("/user", R"({"login":"me"})");
  AppConfig config;
  // The authority file reaches the client through the app's configuration, the same setting the
  // next test points at a missing file.
  config.hosts.ca_file = testing::test_certificates().ca_file;
  testing::TestCore tc(config);

  SyncHttpClient client = build_http_client(*tc);
  EXPECT_EQ(client.settings().timeout, std::chrono::seconds(20));
  EXPECT_EQ(client.settings().user_agent, "Zelt");
  auto response = client.send(platform::HttpRequest{.url = server.url("/user")});
  EXPECT_EQ(response.status, 200);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("user-agent"), "Zelt");

  // A client of its own settings starts from a builder.
  HttpClientBuilder builder;
  builder.settings.timeout = std::chrono::seconds(5);
  // A bare builder leaves the user agent unset; build does not fill it in.
  EXPECT_EQ(builder.build(*tc).settings().user_agent, std::nullopt);
  set_app_user_agent(builder);
  EXPECT_EQ(builder.build(*tc).settings().user_agent, "Zelt");
}

TEST(SyncHttpClientTest, AnUnreadableAuthorityFileStopsTheClient) {
  AppConfig config;
  config.hosts.ca_file = "/nonexistent/zelt-test-ca.pem";
  testing::TestCore tc(config);
  try {
    build_http_client(*tc);
    FAIL() << "a client was built";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    // rfind from position 0 tests for the prefix only, since the rest of the message may vary.
    EXPECT_EQ(std::string(e.what()).rfind("HTTP client: ", 0), 0u) << e.what();
  }
}

TEST(SyncHttpClientTest, ASecretNeverFollowsARedirectToAnotherServer) {
  TestHttpServer here(TestHttpServer::Options{.https = true});
  // A second loopback address makes this a different host from `here`.
  TestHttpServer elsewhere(TestHttpServer::Options{.https = true, .address = "127.0.0.2"});
  elsewhere.serve("/api", "{}");
  // A 307 keeps the method and the body, so following it would send the POST body on to the other
  // server.
  here.redirect("/api", elsewhere.url("/api"), 307);
  AppConfig config;
  config.hosts.ca_file = testing::test_certificates().ca_file;
  testing::TestCore tc(config);
  SyncHttpClient client = build_http_client(*tc);

  struct Case {
    platform::HttpHeaders headers;
    // Marks the body as secret, which stops the redirect even when no header is sensitive.
    bool body_secret;
    long status;
  };
  const Case cases[] = {
      {{{"Authorization", "Bearer secret"}}, false, 307},
      {{{"private-token", "secret"}}, false, 307},
      {{}, true, 307},
      // Nothing secret: followed as any request is.
      {{{"Accept", "application/json"}}, false, 200},
  };
  for (const auto& c : cases) {
    auto response = client.send(
        platform::HttpRequest{.method = "POST", .url = here.url("/api"), .headers = c.headers, .body = "x=1"},
        c.body_secret);
    EXPECT_EQ(response.status, c.status);
  }
  // Four requests went to `here`, but just the last, with nothing secret in it, was passed on.
  ASSERT_EQ(elsewhere.requests().size(), 1u);
  EXPECT_EQ(elsewhere.requests()[0].header("authorization"), std::nullopt);
  EXPECT_EQ(elsewhere.requests()[0].header("private-token"), std::nullopt);

  // A client that follows nothing hands every redirect back.
  HttpClientBuilder builder;
  builder.settings.redirects = platform::Redirects::None;
  EXPECT_EQ(builder.build(*tc).send(platform::HttpRequest{.url = here.url("/api")}).status, 307);
  EXPECT_EQ(elsewhere.requests().size(), 1u);
}

}  // namespace
}  // namespace zelt::git_sync
