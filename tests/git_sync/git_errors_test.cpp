#include <gtest/gtest.h>

#include <git2.h>

#include "git_sync/commit_time.h"
#include "git_sync/git_errors.h"
#include "support/git_repository.h"
#include "support/test_core.h"

namespace zelt {
namespace {

TEST(GitErrors, EachClassAndCodeGetsItsSentenceAndOtherErrorsKeepGitsMessage) {
  struct Case {
    int klass;
    int code;
    const char* message;
    const char* text;
  };
  const std::vector<Case> cases = {
      {GIT_ERROR_SSL, GIT_ERROR, "bad chain",
       "The server's certificate was rejected (bad chain). On a company network that inspects TLS, ask your "
       "administrator for the certificate Zelt should trust."},
      {GIT_ERROR_HTTP, GIT_ECERTIFICATE, "untrusted",
       "The server's certificate was rejected (untrusted). On a company network that inspects TLS, ask your "
       "administrator for the certificate Zelt should trust."},
      {GIT_ERROR_HTTP, GIT_EAUTH, "too many redirects or authentication replays",
       "Authentication failed (too many redirects or authentication replays). Check the token, and the user name "
       "this host expects."},
      {GIT_ERROR_NET, GIT_ERROR, "failed to resolve address",
       "Could not reach the repository (failed to resolve address)."},
      {GIT_ERROR_HTTP, GIT_ERROR, "unexpected http status code: 403",
       "The repository refused the credentials (unexpected http status code: 403). Check the token and its scopes."},
      {GIT_ERROR_HTTP, GIT_ERROR, "401",
       "The repository refused the credentials (401). Check the token and its scopes."},
      {GIT_ERROR_HTTP, GIT_ERROR, "unexpected http status code: 404",
       "No access to the repository: the repository was not found (unexpected http status code: 404). Check the "
       "URL; a private repository answers 404 to a sign-in it does not admit."},
      {GIT_ERROR_HTTP, GIT_ERROR, "unexpected http status code: 500",
       "Could not reach the repository (unexpected http status code: 500)."},
      {GIT_ERROR_ODB, GIT_ENOTFOUND, "object not found - no match for id (abc)",
       "object not found - no match for id (abc)"},
      {GIT_ERROR_INVALID, GIT_ERROR, "unable to parse OID - contains invalid characters",
       "unable to parse OID - contains invalid characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const AppError e = git_sync::describe_git_error(c.klass, c.code, c.message);
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    EXPECT_EQ(e.display(), c.text);
  }
}

TEST(GitErrors, TheNoAccessAndAlreadyRunningClassifiersReadTheSentences) {
  EXPECT_TRUE(git_sync::is_no_access_error(
      git_sync::describe_git_error(GIT_ERROR_HTTP, GIT_ERROR, "unexpected http status code: 404")));
  EXPECT_FALSE(git_sync::is_no_access_error(AppError::other("Could not reach the repository (x).")));
  struct Case {
    std::optional<AppError> error;
    int answer;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 2},
      {AppError::other("A sync is already running"), 1},
      {AppError::other("Sync of space x: already running elsewhere"), 1},
      {AppError::other("Push rejected: refs/heads/main: declined"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(git_sync::is_already_running_error(c.error), c.answer);
}

TEST(CommitTime, TheCommitsOwnOffsetIsIgnoredAndOutOfRangeDatesAreEmpty) {
  testing::TempDir dir;
  testing::TestRepository repo(dir.path());
  const auto id = repo.commit({{"a", "a"}}, {.time = 1'700'000'000, .offset_minutes = 120});
  git_oid oid;
  ASSERT_EQ(git_oid_fromstr(&oid, id.c_str()), 0);
  const auto commit = git_sync::lookup_commit(repo.get(), oid);
  EXPECT_EQ(git_sync::format_commit_time(commit.get()), "2023-11-14T22:13:20Z");

  EXPECT_EQ(git_sync::format_commit_seconds(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(git_sync::format_commit_seconds(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(git_sync::format_commit_seconds(951'782'400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(git_sync::format_commit_seconds(253'402'300'800), "+10000-01-01T00:00:00Z");
  EXPECT_EQ(git_sync::format_commit_seconds(INT64_MAX), "");
  EXPECT_EQ(git_sync::format_commit_seconds(INT64_MIN), "");
}

}  // namespace
}  // namespace zelt
