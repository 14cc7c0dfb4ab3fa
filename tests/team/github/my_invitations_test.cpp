// The invitations the signed-in GitHub account has received to team spaces,
// and accepting one, against the fake GitHub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/github/github_people_fixture.h"
#include "support/http_server.h"

namespace zelt::testing {
namespace {

constexpr const char* kListPath = "/user/repository_invitations";
const std::string kNoLongerOpen = "This invitation is no longer open: it was cancelled, or accepted already.";

// The id is Json rather than a number so that a case can pass text ("6") or a negative value.
Json to_me(const Json& id, const std::string& full_name) {
  return Json{{"id", id}, {"repository", Json{{"full_name", full_name}}}, {"inviter", Json{{"login", "ada"}}}};
}

struct MyInvitationsTest : GithubPeopleFixture {
  Answer mine() { return call("git_sync_github_my_invitations"); }
  Answer accept(std::uint64_t id) { return call("git_sync_github_accept_invitation", Json{{"id", id}}); }
  void serve_mine(const Json& list) { github.server().serve(kListPath, dump_compact(list)); }
};

// Without a stored token the list is an empty success while accepting is refused, and neither
// sends a request.
TEST_F(MyInvitationsTest, WithoutASignInNothingIsAsked) {
  Answer list = mine();
  ASSERT_TRUE(list.ok) << list.value;
  EXPECT_EQ(list.value, Json::array());
  EXPECT_EQ(error_of(accept(1)), "Sign in with GitHub first.");
  EXPECT_TRUE(requests().empty());
}

// Entries 1, 2 and 5 are kept. The others each break one rule: 3 lacks the zelt-team- prefix, 4
// has it in capitals, 6 has a text id, 7 is expired, 8 has an extra path segment, 9 names no
// repository and the last has a negative id.
TEST_F(MyInvitationsTest, OnlyInvitationsToTeamSpacesAreListed) {
  sign_in();
  Json list = Json::array({
      to_me(1, "ada/zelt-team-3c9a1f2e"),
      Json{{"id", 2}, {"repository", Json{{"full_name", "Ada-Org/zelt-team-XY"}}}},  // no inviter
      to_me(3, "ada/notes"),
      to_me(4, "ada/Zelt-Team-caps"),
      to_me(5, "ada/zelt-team-"),
      to_me("6", "ada/zelt-team-text-id"),
      to_me(7, "ada/zelt-team-old"),
      to_me(8, "a/b/zelt-team-deep"),
      Json{{"id", 9}, {"inviter", Json{{"login", "ada"}}}},
      to_me(-10, "ada/zelt-team-negative"),
  });
  // Index 6 counts from zero, so this is the entry with id 7; adding an entry above it would
  // expire another one.
  list[6]["expired"] = true;
  serve_mine(list);
  Answer a = mine();
  ASSERT_TRUE(a.ok) << a.value;
  const std::string web = github.web("");
  // Capitals are fine in the owner and after the prefix, the part after the prefix may be empty,
  // and a missing inviter becomes an empty string rather than dropping the entry.
  EXPECT_EQ(a.value, Json::array({
                         Json{{"id", 1}, {"repository", "ada/zelt-team-3c9a1f2e"},
                              {"remote", web + "ada/zelt-team-3c9a1f2e.git"}, {"inviter", "ada"}},
                         Json{{"id", 2}, {"repository", "Ada-Org/zelt-team-XY"},
                              {"remote", web + "Ada-Org/zelt-team-XY.git"}, {"inviter", ""}},
                         Json{{"id", 5}, {"repository", "ada/zelt-team-"}, {"remote", web + "ada/zelt-team-.git"},
                              {"inviter", "ada"}},
                     }));
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].method + " " + requests()[0].target, "GET /user/repository_invitations?per_page=100");
  EXPECT_EQ(requests()[0].header("Authorization"), std::string("Bearer ") + kGithubToken);

  // An invitation the list left out is never accepted.
  for (std::uint64_t id : {3, 4, 7, 42}) EXPECT_EQ(error_of(accept(id)), kNoLongerOpen) << id;
  // Accepting is a PATCH, so seeing only GETs shows that the refusals for 3, 4, 7 and 42 came from
  // reading the list and not from GitHub's answer to an accept.
  for (const auto& r : requests()) EXPECT_EQ(r.method, "GET");
}

TEST_F(MyInvitationsTest, GithubsAnswerToTheAcceptDecides) {
  sign_in();
  serve_mine(Json::array({to_me(1, "ada/zelt-team-3c9a1f2e")}));
  const std::string accept_path = "/user/repository_invitations/1";
  // 304 counts as done just like 204, but 200 is reported as a failure: the status has to be one
  // of the expected ones, not merely a success.
  const std::vector<std::pair<int, std::string>> cases = {
      {204, "ok"},
      {304, "ok"},
      {404, kNoLongerOpen},
      {401, "Needs your sign-in: GitHub no longer accepts the stored one."},
      {200, "GitHub did not accept the invitation (200)."},
      {500, "GitHub did not accept the invitation (500)."},
  };
  for (const auto& [status, answer] : cases) {
    // Replaces the accept route's answer for this round. The list stays served, so invitation 1 is
    // still found open each time and the accept request is really sent.
    github.server().serve(accept_path, "", status);
    Answer a = accept(1);
    EXPECT_EQ(error_of(a), answer) << status;
    if (a.ok) EXPECT_TRUE(a.value.is_null());
  }
  // A named copy, so that the reference to its last element stays valid below. That element is the
  // PATCH of the 500 case, the last one run.
  const auto all = requests();
  ASSERT_FALSE(all.empty());
  const RecordedRequest& patch = all.back();
  EXPECT_EQ(patch.method, "PATCH");
  EXPECT_EQ(patch.target, accept_path);
  EXPECT_EQ(patch.body, "");
  // The accept has no body, yet it must still state a length of zero.
  EXPECT_EQ(patch.header("Content-Length"), "0");
}

TEST_F(MyInvitationsTest, AListThatFailsHasItsSentence) {
  sign_in();
  // Only the beginning of each sentence is compared, since the unreadable case goes on with the
  // parser's own detail.
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {200, "{}", "GitHub answered unreadably: invalid type: map"},
      {401, "", "Needs your sign-in: GitHub no longer accepts the stored one."},
      {500, "", "GitHub did not list your invitations (500)."},
  };
  for (const auto& [status, body, start] : cases) {
    github.server().serve(kListPath, body, status);
    // Accepting reads the list first, so a list that fails gives it the same sentence as listing
    // does.
    for (Answer a : {mine(), accept(1)}) {
      const std::string refusal = error_of(a);
      EXPECT_TRUE(refusal.starts_with(start)) << status << ": " << refusal;
    }
  }
}

TEST(MyInvitationsUnreachableTest, NoAnswerIsCouldNotReachGithub) {
  RefusingPort refusing;
  AppConfig config;
  // Set before the core is built from this config, so that its GitHub requests go to a port that
  // refuses connections.
  config.hosts.github_api = refusing.url("");
  TestCore t(config);
  t.setup();
  // The token has to be stored: without one the list answers an empty success and no connection
  // would be tried.
  git_sync::write_secret_for_remote(*t, git_sync::github_web_address(t->config().hosts), kGithubToken);
  Answer a = t.call("git_sync_github_my_invitations");
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(GithubPeopleFixture::error_of(a).starts_with("Could not reach GitHub: ")) << a.value;
}

}  // namespace
}  // namespace zelt::testing
