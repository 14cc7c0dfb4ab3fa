/*
 * Checks how an HTTP status becomes a HostCheckFailure and how a failure is put into words. Two
 * fixed targets, one per host, supply the names that the texts must contain. Nothing here uses the
 * network: failures are built directly or from a bare status number.
 */
#include "git_sync/host/host_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::team {
namespace {

// The port is part of the expected host name, so a non-default one must survive into both texts.
const git_sync::HostTarget kGitlab = git_sync::GitlabHostTarget{"https://gitlab.example.com:8443", "group/notes"};
// The API address and the shown host differ on purpose: messages must say github.com, not
// api.github.com.
const git_sync::HostTarget kGithub = git_sync::GithubHostTarget{"https://api.github.com", "ada", "notes", "github.com"};

// 200 to 299 is no failure, checked at both ends. 403 and 404 become the same kind, so a missing
// project and a forbidden one read alike. What fits no special case, such as 302 or 500, keeps its
// number in "other".
TEST(HostFailure, StatusesFoldIntoFourKinds) {
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 200), std::nullopt);
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 204), std::nullopt);
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 299), std::nullopt);
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 401), git_sync::HostCheckFailure::signed_out(kGithub));
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 403), git_sync::HostCheckFailure::no_access(kGithub));
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 404), git_sync::HostCheckFailure::no_access(kGithub));
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 302), git_sync::HostCheckFailure::other(kGithub, 302));
  EXPECT_EQ(git_sync::host_failure_from_status(kGithub, 500), git_sync::HostCheckFailure::other(kGithub, 500));
}

// Each failure has two forms: a sentence for people and a diagnostic with the kind and its fields.
// In the last case the reason contains quotes and a line break. The sentence passes them through
// unchanged, while the diagnostic escapes them as \" and \n and so stays on one line.
TEST(HostFailure, SentencesAndDiagnosticForms) {
  struct Case {
    git_sync::HostCheckFailure failure;
    std::string sentence;
    std::string diagnostic;
  };
  const std::vector<Case> cases = {
      {git_sync::HostCheckFailure::no_access(kGithub),
       "Could not open ada/notes on github.com (no access). Ask your administrator for access to this project, then "
       "try again.",
       R"(NoAccess { host: "github.com", project: "ada/notes" })"},
      {git_sync::HostCheckFailure::signed_out(kGitlab),
       "Needs your sign-in: gitlab.example.com:8443 no longer accepts the stored one.",
       R"(SignedOut { host: "gitlab.example.com:8443" })"},
      {git_sync::HostCheckFailure::unreachable(kGitlab, "Could not connect to server"),
       "Could not reach gitlab.example.com:8443: Could not connect to server",
       R"(Unreachable { host: "gitlab.example.com:8443", why: "Could not connect to server" })"},
      {git_sync::HostCheckFailure::other(kGithub, 502), "github.com answered 502.", R"(Other { host: "github.com", status: 502 })"},
      {git_sync::HostCheckFailure::unreachable(kGithub, "said \"no\"\nthen left"), "Could not reach github.com: said \"no\"\nthen left",
       R"(Unreachable { host: "github.com", why: "said \"no\"\nthen left" })"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(git_sync::describe_host_failure(c.failure), c.sentence);
    EXPECT_EQ(git_sync::host_failure_diagnostic(c.failure), c.diagnostic);
  }
}

}  // namespace
}  // namespace zelt::team
