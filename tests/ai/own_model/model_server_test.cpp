// The own model's commands against a fake OpenAI-compatible server on
// 127.0.0.1, which records every request it receives.
#include <gtest/gtest.h>

#include <chrono>

#include "ai/own_model/own_model_fixture.h"
#include "support/http_server.h"
#include "support/test_certificates.h"

namespace zelt {
namespace {

using namespace std::chrono_literals;
using testing::bound_key;
using testing::put_own_model_secret;
using testing::RecordedRequest;
using testing::TestHttpAnswer;
using testing::TestHttpServer;
using testing::write_settings_file;

// These tests run the commands that list a server's models and find the saved model's context
// window against local servers, and compare both the answer and the requests that arrived. The
// window command takes no arguments, so its tests write the settings file first; listing gets its
// address and key in the call. The recorded requests are half of the proof, since they show which
// routes were asked, in what order and with what authorization header.
std::string host_of(const TestHttpServer& server) { return "127.0.0.1:" + std::to_string(server.port()); }

// Keeps the order in which the server recorded the requests, so a comparison also checks which
// route was asked first.
std::vector<std::string> paths_asked(const TestHttpServer& server) {
  std::vector<std::string> out;
  for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
  return out;
}

// Without a key the field is left out altogether instead of being sent as null.
Json list_args(const std::string& base_url, const std::optional<std::string>& key = std::nullopt) {
  Json args = {{"base_url", base_url}};
  if (key) args["key"] = *key;
  return Json{{"args", args}};
}

// The window is looked for in the model list, then in /api/ps, then in /props, and the search
// stops at the first answer. A 0 counts as an answer in the model list but not in the two probes,
// and the probes are made only when the address's path is exactly /v1, give or take a trailing
// slash.
TEST(OwnModelWindowTest, TheModelListDecidesFirstThenTheOriginProbesOfAV1Address) {
  struct Case {
    const char* name;
    std::string base_path;
    std::string models;  // empty: the route answers 404
    std::string ps;
    std::string props;
    // Held as Json so that a window of 0 and no window at all, which is null, stay different.
    Json window;
    std::vector<std::string> asked;
  };
  // The saved model "m" has no tag and has to match "m:latest", giving 32768. The "m:7b" entry
  // stands first so that a match on the bare name alone would give 7 and fail.
  const std::string ps_latest = R"({"models":[{"name":"m:7b","context_length":7},{"name":"m:latest","context_length":32768}]})";
  // In the second case the first entry for "m" has no length, so the 4096 of the later one is not
  // used and /api/ps decides with 32768. In the third the address is written to the file with its
  // slash, which is why the request is for /v1//models.
  const Case cases[] = {
      {"a window of 0 is an answer", "/v1", R"({"data":[{"id":"m","max_model_len":0}]})", "", "", 0,
       {"GET /v1/models"}},
      {"the first entry of the id decides", "/v1",
       R"({"data":[{"id":"other","max_model_len":1},{"id":"m"},{"id":"m","max_model_len":4096}]})", ps_latest, "",
       32768, {"GET /v1/models", "GET /api/ps"}},
      {"a trailing slash is still /v1", "/v1/", R"({"data":[]})", ps_latest, "", 32768,
       {"GET /v1//models", "GET /api/ps"}},
      {"a running model's length of 0 is no answer", "/v1", R"({"data":[]})",
       R"({"models":[{"name":"","model":"m","context_length":0}]})",
       R"({"default_generation_settings":{"n_ctx":2048}})", 2048, {"GET /v1/models", "GET /api/ps", "GET /props"}},
      {"another tag is another model", "/v1", "",
       R"({"models":[{"name":"m:7b","context_length":7}]})", R"({"default_generation_settings":{"n_ctx":0}})",
       nullptr, {"GET /v1/models", "GET /api/ps", "GET /props"}},
      {"unreadable answers fall through", "/v1", R"({"data":[{"max_model_len":9}]})", "not json",
       R"({"default_generation_settings":null})", nullptr, {"GET /v1/models", "GET /api/ps", "GET /props"}},
      {"/v1beta has no origin probes", "/v1beta", R"({"data":[]})", ps_latest, "", nullptr, {"GET /v1beta/models"}},
      {"/V1 has none", "/V1", R"({"data":[]})", ps_latest, "", nullptr, {"GET /V1/models"}},
      {"/api/v1 has none", "/api/v1", R"({"data":[]})", ps_latest, "", nullptr, {"GET /api/v1/models"}},
  };
  for (const auto& c : cases) {
    // A new core and a new server for each case keep the recorded requests of one case out of the
    // next.
    testing::TestCore t;
    TestHttpServer server;
    if (!c.models.empty()) server.serve(c.base_path + "/models", c.models);
    if (!c.ps.empty()) server.serve("/api/ps", c.ps);
    if (!c.props.empty()) server.serve("/props", c.props);
    // The file is written directly, not through the saving command, which would trim the address.
    write_settings_file(t, dump_compact(Json{{"base_url", server.origin() + c.base_path}, {"model", "m"}}));
    Answer window = t.call("own_model_window");
    ASSERT_TRUE(window.ok) << c.name << ": " << window.value;
    EXPECT_EQ(window.value, c.window) << c.name;
    EXPECT_EQ(paths_asked(server), c.asked) << c.name;
  }
}

TEST(OwnModelWindowTest, TheKeyGoesOnlyToTheSavedAddressNotToTheOriginProbes) {
  testing::TestCore t;
  TestHttpServer server;
  server.serve("/v1/models", R"({"data":[]})");
  server.serve("/api/ps", R"({"models":[]})");
  // Only the last probe gives a length, so all three requests have to be made before 8192 can be
  // the answer.
  server.serve("/props", R"({"default_generation_settings":{"n_ctx":8192}})");
  const std::string base = server.url("/v1");
  write_settings_file(t, dump_compact(Json{{"base_url", base}, {"model", "m"}}));
  // The key is bound to exactly the saved address; bound to another one it would not count as this
  // address's key.
  put_own_model_secret(t, bound_key(base, "sk-stored"));
  Answer window = t.call("own_model_window");
  ASSERT_TRUE(window.ok) << window.value;
  EXPECT_EQ(window.value, 8192);
  auto requests = server.requests();
  // Stops the test before the indexing below if a request is missing.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("authorization"), "Bearer sk-stored");
  // nullopt means that the header is absent, not that it is empty.
  EXPECT_EQ(requests[1].header("authorization"), std::nullopt);
  EXPECT_EQ(requests[2].header("authorization"), std::nullopt);
}

TEST(OwnModelListTest, TheServersAnswerBecomesFoundRefusedOrAnEmptyList) {
  TestHttpServer server;
  // The target serves a valid list with the model "x", so following the redirect would show up
  // both as a found answer and as a hit on /elsewhere.
  server.redirect("/moved/v1/models", server.url("/elsewhere/v1/models"));
  server.serve("/elsewhere/v1/models", R"({"data":[{"id":"x"}]})");
  server.serve("/dup/v1/models",
               R"({"object":"list","data":[{"id":"a","max_model_len":1},{"id":"b","max_model_len":null},{"id":"a","max_model_len":2}]})");
  server.serve("/locked/v1/models", "{\"error\":\"no key\"}", 401);
  server.serve("/text/v1/models", "<html>welcome</html>", 200, "text/html");
  server.serve("/no-id/v1/models", R"({"data":[{"name":"a"}]})");
  server.serve("/number-id/v1/models", R"({"data":[{"id":7}]})");
  const std::string host = host_of(server);
  struct Case {
    std::string base;
    Json answer;
  };
  // A successful answer that is not a usable list, such as HTML or entries without a text id,
  // counts as a server with no models and not as an error.
  const Json empty = {{"kind", "found"}, {"models", Json::array()}, {"windows", Json::object()}};
  // In the first case the trailing slashes have to go, as only /dup/v1/models is served. The
  // models keep their duplicate "a", while the windows hold one value for each id: the later 2
  // replaces the 1, and the null of "b" adds nothing.
  const Case cases[] = {
      {"/dup/v1///", Json{{"kind", "found"}, {"models", {"a", "b", "a"}}, {"windows", {{"a", 2}}}}},
      {"/locked/v1", Json{{"kind", "refused"}, {"status", 401}, {"host", host}}},
      {"/moved/v1", Json{{"kind", "refused"}, {"status", 302}, {"host", host}}},
      {"/text/v1", empty},
      {"/no-id/v1", empty},
      {"/number-id/v1", empty},
  };
  testing::TestCore t;
  for (const auto& c : cases) {
    Answer listed = t.call("own_model_list_models", dump_compact(list_args(server.url(c.base))));
    ASSERT_TRUE(listed.ok) << c.base << ": " << listed.value;
    EXPECT_EQ(dump_compact(listed.value), dump_compact(c.answer)) << c.base;
  }
  EXPECT_EQ(server.hits("/elsewhere/v1/models"), 0) << "a redirect was followed";
  // Nothing was saved or stored by listing.
  EXPECT_FALSE(std::filesystem::exists(t.data_dir / "own-model.json"));
  EXPECT_TRUE(t.secrets->entries().empty());
}

TEST(OwnModelListTest, OnlyTheTypedKeyTrimmedIsSentAndAnEmptyOneIsNone) {
  testing::TestCore t;
  TestHttpServer server;
  server.serve("/v1/models", R"({"data":[]})");
  const std::string base = server.url("/v1");
  // A key is stored for this very address, so the cases without a typed key would show it in the
  // header if listing fell back on it.
  put_own_model_secret(t, bound_key(base, "sk-stored"));
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {"  sk-typed  ", "Bearer sk-typed"}, {"   ", std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& [typed, header] : cases) {
    ASSERT_TRUE(t.call("own_model_list_models", dump_compact(list_args(base, typed))).ok);
    // The cases share one server, so the last recorded request is the one this case made.
    EXPECT_EQ(server.requests().back().header("authorization"), header) << typed.value_or("(none)");
  }
}

TEST(OwnModelListTest, AServerThatCannotBeReachedIsDescribedInASentence) {
  AppConfig config;
  // The limit of 3 s lies between the two slow routes' silences. The slow route is silent for 4.5
  // s and exceeds it; the trickling one takes 4.5 s in all but is never silent for longer than 1.5
  // s, so it has to succeed.
  config.model_server.read = 3s;
  testing::TestCore t(config);
  TestHttpServer server;
  server.serve("/slow/v1/models", TestHttpAnswer{.body = R"({"data":[]})", .delay = 4500ms});
  // Slow but never silent for long: a byte every 1.5 s, for 4.5 s in all (as
  // a type the server does not compress, which would hold the bytes back).
  server.serve("/trickle/v1/models",
               TestHttpAnswer{.body = "{} ", .content_type = "application/octet-stream", .byte_gap = 1500ms});
  testing::RefusingPort closed;
  // Nothing on the test machine vouches for a self-signed certificate, so the connection has to
  // fail even though the server is running and has a list to give.
  TestHttpServer untrusted(TestHttpServer::Options{.https = true, .certificates = testing::self_signed_certificate()});
  untrusted.serve("/v1/models", R"({"data":[]})");

  const std::string host = host_of(server);
  const std::string closed_base = closed.url("/v1");
  const std::string closed_host = closed_base.substr(7, closed_base.size() - 7 - 3);
  const std::string untrusted_host = host_of(untrusted);
  struct Case {
    std::string base;
    Json answer;
  };
  // The trickled body is an empty JSON object, so its answer is found with no models. The other
  // three cases each have a sentence of their own for the cause.
  const Case cases[] = {
      {server.url("/slow/v1"), {{"kind", "unreachable"}, {"host", host}, {"message", host + " did not answer in time."}}},
      {server.url("/trickle/v1"), {{"kind", "found"}, {"models", Json::array()}, {"windows", Json::object()}}},
      {closed_base,
       {{"kind", "unreachable"},
        {"host", closed_host},
        {"message", "Zelt could not reach " + closed_host + ". Is the model's server running, and is the address right?"}}},
      {untrusted.url("/v1"),
       {{"kind", "unreachable"},
        {"host", untrusted_host},
        {"message", untrusted_host +
                        " uses a certificate this computer does not trust. If it is your company's own server, ask IT "
                        "to install the company's certificate on this computer."}}},
  };
  for (const auto& c : cases) {
    Answer listed = t.call("own_model_list_models", dump_compact(list_args(c.base)));
    // A server that cannot be reached is still a successful call; the failure is told by the
    // answer's kind.
    ASSERT_TRUE(listed.ok) << c.base << ": " << listed.value;
    EXPECT_EQ(dump_compact(listed.value), dump_compact(c.answer)) << c.base;
  }
}

}  // namespace
}  // namespace zelt
