#include "team/host/host_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::team {
namespace {

const HostTarget kGitlab = GitlabHostTarget{"https://gitlab.example.com:8443", "group/notes"};
const HostTarget kGithub = GithubHostTarget{"https://api.github.com", "ada", "notes", "github.com"};

TEST(HostFailure, StatusesFoldIntoFourKinds) {
  EXPECT_EQ(host_failure_from_status(kGithub, 200), std::nullopt);
  EXPECT_EQ(host_failure_from_status(kGithub, 204), std::nullopt);
  EXPECT_EQ(host_failure_from_status(kGithub, 299), std::nullopt);
  EXPECT_EQ(host_failure_from_status(kGithub, 401), HostCheckFailure::signed_out(kGithub));
  EXPECT_EQ(host_failure_from_status(kGithub, 403), HostCheckFailure::no_access(kGithub));
  EXPECT_EQ(host_failure_from_status(kGithub, 404), HostCheckFailure::no_access(kGithub));
  EXPECT_EQ(host_failure_from_status(kGithub, 302), HostCheckFailure::other(kGithub, 302));
  EXPECT_EQ(host_failure_from_status(kGithub, 500), HostCheckFailure::other(kGithub, 500));
}

TEST(HostFailure, SentencesAndDiagnosticForms) {
  struct Case {
    HostCheckFailure failure;
    std::string sentence;
    std::string diagnostic;
  };
  const std::vector<Case> cases = {
      {HostCheckFailure::no_access(kGithub),
       "Could not open ada/notes on github.com (no access). Ask your administrator for access to this project, then "
       "try again.",
       R"(NoAccess { host: "github.com", project: "ada/notes" })"},
      {HostCheckFailure::signed_out(kGitlab),
       "Needs your sign-in: gitlab.example.com:8443 no longer accepts the stored one.",
       R"(SignedOut { host: "gitlab.example.com:8443" })"},
      {HostCheckFailure::unreachable(kGitlab, "Could not connect to server"),
       "Could not reach gitlab.example.com:8443: Could not connect to server",
       R"(Unreachable { host: "gitlab.example.com:8443", why: "Could not connect to server" })"},
      {HostCheckFailure::other(kGithub, 502), "github.com answered 502.", R"(Other { host: "github.com", status: 502 })"},
      {HostCheckFailure::unreachable(kGithub, "said \"no\"\nthen left"), "Could not reach github.com: said \"no\"\nthen left",
       R"(Unreachable { host: "github.com", why: "said \"no\"\nthen left" })"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_host_failure(c.failure), c.sentence);
    EXPECT_EQ(host_failure_diagnostic(c.failure), c.diagnostic);
  }
}

}  // namespace
}  // namespace zelt::team
