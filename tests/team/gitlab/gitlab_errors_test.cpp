/*
 * Checks how GitLab's error bodies are turned into one line of text and how a missing scope is
 * recognised in them. A body first has to parse as JSON; the message reader and the scope check
 * then each look at the same parsed value. They are tested side by side because they may draw on
 * different fields of one body.
 */
#include "git_sync/gitlab/gitlab_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::team {
namespace {

TEST(GitlabErrorsTest, ErrorBodiesReadAsOneText) {
  struct Case {
    std::string body;  // JSON text
    std::string message;
    bool insufficient_scope;
  };
  // Fields come out sorted by key whatever order GitLab sent, capitals first, so B precedes a. A
  // list keeps only its texts: [1,"x",null,"y"] reads as "x, y". An empty object gives an empty
  // text, not "unknown error". With message "blocked" and error "insufficient_scope", the text
  // shows the message while the scope check still finds the error.
  const std::vector<Case> cases = {
      {R"({"message":"401 Unauthorized"})", "401 Unauthorized", false},
      {R"({"message":{"user":["already exists"],"access_level":["is invalid"]}})",
       "access_level is invalid; user already exists", false},
      {R"({"message":{"b":"plain","a":[1,"x",null,"y"],"c":{"d":1},"B":true}})", "B true; a x, y; b plain; c {\"d\":1}",
       false},
      {R"({"message":{}})", "", false},
      {R"({"message":{"token":["has insufficient_scope"]}})", "token has insufficient_scope", true},
      {R"({"error":"insufficient_scope","error_description":"The request requires higher privileges."})",
       "insufficient_scope", true},
      {R"({"message":"403 Forbidden - insufficient_scope"})", "403 Forbidden - insufficient_scope", true},
      {R"({"message":"blocked","error":"insufficient_scope"})", "blocked", true},
      {R"({"message":5,"error":"invalid_token"})", "invalid_token", false},
      {R"({"error":3})", "unknown error", false},
      {R"(["message"])", "unknown error", false},
      {"null", "unknown error", false},
  };
  for (const auto& c : cases) {
    const Json body = Json::parse(c.body);
    EXPECT_EQ(git_sync::gitlab_error_message(body), c.message) << c.body;
    EXPECT_EQ(git_sync::is_insufficient_scope(body), c.insufficient_scope) << c.body;
  }
}

TEST(GitlabErrorsTest, BodiesThatAreNotJsonReadAsNone) {
  EXPECT_EQ(git_sync::read_gitlab_body("<html>Forbidden</html>"), std::nullopt);
  EXPECT_EQ(git_sync::read_gitlab_body(""), std::nullopt);
  // The whole text must be one JSON value, so anything after it voids the body; blanks around it
  // do no harm.
  EXPECT_EQ(git_sync::read_gitlab_body(R"({"a":1} trailing)"), std::nullopt);
  EXPECT_EQ(git_sync::read_gitlab_body(R"( {"a":1} )"), Json({{"a", 1}}));
}

}  // namespace
}  // namespace zelt::team
