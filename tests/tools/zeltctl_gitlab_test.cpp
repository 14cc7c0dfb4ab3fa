// The GitLab project commands through zeltctl with no network: what is
// refused before any server is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::run_lines;

// The first line only sets the context, so its answer is counted but not compared; the other four
// are compared in order.
TEST(ZeltctlGitlabTest, ThePersonalSpaceIsRefusedBeforeAnyRequest) {
  testing::TempDir tmp;
  const auto answers = run_lines(
      tmp / "data", {
                        "git_sync_set_context " + args({{"org_id", "me"}}),
                        "git_sync_gitlab_connect " + args({{"org_id", "me"}, {"host", "gitlab.example.com"}}),
                        "git_sync_gitlab_invite " + args({{"org_id", "me"}, {"who", "a@b"}}),
                        "git_sync_gitlab_invite " + args({{"org_id", "me"}, {"who", "someone"}}),
                        "git_sync_gitlab_invitations_sent " + args({{"org_id", "me"}}),
                    });
  // The two invitations show the order of the checks: "a@b" is turned down as an address, while
  // "someone" gets past that check and is refused because the space is personal.
  const std::vector<std::string> expected = {
      R"(err "Sign in to gitlab.example.com first.")",
      R"(err "That is not an email address.")",
      R"(err "Only a team space has people to invite.")",
      R"(err "Only a team space has people to invite.")",
  };
  // The count must stop the test, since begin() + 1 on an empty list would be out of range.
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(answers.begin() + 1, answers.end()), expected);
}

}  // namespace
}  // namespace zelt
