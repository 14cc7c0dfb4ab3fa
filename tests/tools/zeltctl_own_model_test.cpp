/*
 * Sends six own_model commands through one zeltctl process and checks the answers by their index.
 * The second line reads back what the first one saved, and the last one shows that the forget in
 * between emptied it. The refused save and the failed listing sit in the middle, so the process
 * must carry on after both.
 */
#include <gtest/gtest.h>

#include "support/http_server.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::run_lines;

TEST(ZeltctlOwnModelTest, AConnectionSavedListedAndForgotten) {
  testing::TempDir dir;
  testing::RefusingPort closed;
  const auto data = dir / "data";
  auto answers = run_lines(
      data, {
                "own_model_set_config " + args({{"config", {{"base_url", " http://localhost:8080/v1/// "}, {"model", " m "}}},
                                                {"key", nullptr}}),
                "own_model_status {}",
                "own_model_set_config " +
                    args({{"config", {{"base_url", "http://example.org/v1"}, {"model", "m"}}}, {"key", "sk-x"}}),
                "own_model_list_models " + args({{"base_url", closed.url("/v1")}}),
                "own_model_forget {}",
                "own_model_status {}",
            });
  ASSERT_EQ(answers.size(), 6u);
  // The spaces and the three trailing slashes are gone from the values sent. The four fields after
  // "model" were not sent and come back with defaults, and a null key gives has_key false.
  const std::string saved =
      R"({"config":{"base_url":"http://localhost:8080/v1","model":"m","max_tokens_field":"max_tokens",)"
      R"("context_window":null,"vision":false,"tools":true},"has_key":false})";
  EXPECT_EQ(answers[0], "ok " + saved);
  EXPECT_EQ(answers[1], "ok " + saved);
  EXPECT_EQ(answers[2],
            "err \"Zelt will not send a key over http:// to another computer, where anyone on the network could read "
            "it. Use https://, or leave the key empty.\"");
  // A server that cannot be reached is an "ok" answer with a kind, not an "err" line.
  Json listed = testing_ctl::ok_value(answers[3]);
  EXPECT_EQ(listed["kind"], "unreachable") << answers[3];
  EXPECT_EQ(answers[4], "ok null");
  EXPECT_EQ(answers[5], R"(ok {"config":null,"has_key":false})");
  // Looks at the disk too: a null config in the answer would not by itself show that the file is
  // gone.
  EXPECT_FALSE(std::filesystem::exists(data / "own-model.json"));
}

}  // namespace
}  // namespace zelt
