// The own model's key lives only in the keychain: after every command has
// seen it, it is in no log line, no answer or error text, not in
// own-model.json and not in the diagnostics archive.
#include <gtest/gtest.h>

#include "ai/own_model/own_model_fixture.h"
#include "support/http_server.h"
#include "support/secret_traces.h"

namespace zelt {
namespace {

using testing::set_config_payload;

// The checks search for the middle part, "SENTINEL", so a key with its ends masked or the second
// key, ending in "-2", would be found too.
const std::string kSentinel = "sk-SENTINEL-7f3a9c";

TEST(OwnModelKeySentinelTest, TheKeyIsNowhereButInTheKeychain) {
  testing::TestCore t;
  t.setup();
  testing::TestHttpServer server;
  server.serve("/v1/models", R"({"data":[{"id":"m"}]})");
  server.serve("/locked/v1/models", "{}", 401);
  testing::RefusingPort closed;
  const std::string base = server.url("/v1");
  const Json config = {{"base_url", base}, {"model", "m"}};

  // Every answer is kept, failures included, and searched at the end, because an error text could
  // quote the key.
  std::vector<Answer> answers;
  answers.push_back(t.call("own_model_set_config", set_config_payload(config, kSentinel)));
  // Without a stored key the rest of the test would prove nothing, so it stops here.
  ASSERT_TRUE(answers.back().ok) << answers.back().value;
  answers.push_back(t.call("own_model_status"));
  answers.push_back(t.call("own_model_window"));
  // The listing meets a server that answers, one that replies 401, a port that refuses the
  // connection and a plain http address in a private network.
  for (const std::string& listed : {base, server.url("/locked/v1"), closed.url("/v1"), std::string("http://10.0.0.1/v1")})
    answers.push_back(
        t.call("own_model_list_models", dump_compact(Json{{"args", {{"base_url", listed}, {"key", kSentinel}}}})));
  answers.push_back(t.call("own_model_set_config",
                           set_config_payload({{"base_url", "http://10.0.0.1/v1"}, {"model", "m"}}, kSentinel)));
  // Makes the keychain refuse the write, so the path that reports a failed save is searched as
  // well.
  t.secrets->fail_writes("refused");
  answers.push_back(t.call("own_model_set_config", set_config_payload(config, kSentinel + "-2")));
  t.secrets->fail_writes(std::nullopt);
  // Shows that the key really was in use: the first request to the server carried it.
  EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer " + kSentinel);

  const auto dest = t.root->path() / "support.zip";
  // Exported after the other commands, so that the archive is made from whatever they left behind.
  answers.push_back(t.call("diagnostics_export",
                           dump_compact(Json{{"args",
                                              {{"dest_path", dest.string()},
                                               {"policy_json", R"({"share":"all"})"},
                                               {"app_version", "0.3.4"}}}})));
  ASSERT_TRUE(answers.back().ok) << answers.back().value;

  for (const auto& a : answers) EXPECT_EQ(dump_compact(a.value).find("SENTINEL"), std::string::npos) << a.value;
  for (const auto& line : t.log->lines()) EXPECT_EQ(line.message.find("SENTINEL"), std::string::npos) << line.message;
  auto file = testing::settings_file(t);
  // A missing file would contain no key either, so it has to exist first.
  ASSERT_TRUE(file);
  EXPECT_EQ(file->find("SENTINEL"), std::string::npos);
  const std::string archive = testing::archive_text(dest);
  EXPECT_NE(archive.find("own-model.json"), std::string::npos) << "the archive should hold the settings file";
  EXPECT_EQ(archive.find("SENTINEL"), std::string::npos);
  // Neither the later call with another address nor the refused write has replaced the key, which
  // is stored bound to the first base URL.
  EXPECT_EQ(testing::own_model_secret(t), testing::bound_key(base, kSentinel));
}

}  // namespace
}  // namespace zelt
