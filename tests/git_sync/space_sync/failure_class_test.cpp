/*
 * Pins two decisions made from plain text: how a failed sync is classed, with the wait that goes
 * with it, and which remote addresses are refused before syncing. Both ignore letter case, and
 * both have a fallback for text they don't recognise, the empty string included.
 */
#include "git_sync/space_sync/failure_class.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "git_sync/space_sync/https_only.h"

namespace zelt::git_sync {
namespace {

using std::chrono::seconds;

TEST(FailureClassTest, TheFirstMatchingWordsDecideTheWait) {
  // Order matters where a text matches twice: the second case holds both "could not reach" and
  // "sign-in still works", and must be retry, not offline. Unmatched texts fall to attention with
  // 3600 seconds instead of 600.
  const std::pair<std::string, FailureClass> cases[] = {
      {"The repository did not accept this sync. Your sign-in still works; Zelt tries again shortly.",
       {"retry", seconds(600)}},
      {"Could not reach the network, but the Sign-In Still Works", {"retry", seconds(600)}},
      {"COULD NOT REACH github.com", {"offline", seconds(600)}},
      {"Could not resolve host", {"offline", seconds(600)}},
      {"The operation Timed Out", {"offline", seconds(600)}},
      {"connection refused", {"offline", seconds(600)}},
      {"Network is unreachable", {"offline", seconds(600)}},
      {"Push rejected: refs/heads/main: hook declined", {"attention", seconds(3600)}},
      {"", {"attention", seconds(3600)}},
  };
  for (const auto& [text, failure] : cases) EXPECT_EQ(classify_sync_failure(text), failure) << text;
}

// Returns the refusal's text, or "" when the remote is accepted. The error kind is checked here,
// so each refused case covers it as well.
std::string refusal_of(const std::string& remote) {
  try {
    require_https_remote(remote);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    return e.display();
  }
  return "";
}

TEST(HttpsOnlyTest, OnlyHttpsRemotesAreSynced) {
  const std::string http =
      "Zelt syncs over https only: this space's address starts with http://, which would send its token "
      "unprotected. Connect it to the https:// address in the sync card.";
  const std::string folder =
      "Zelt syncs over https only: this space still syncs through a shared folder, which Zelt no longer supports. "
      "Connect it to GitLab or GitHub in the sync card.";
  // Outer whitespace is ignored before the scheme is read. Whatever is neither https nor http gets
  // the folder text, even the scp form and an empty address.
  const std::pair<std::string, std::string> cases[] = {
      {"https://github.com/me/notes.git", ""},
      {"  HTTPS://GitLab.example.org/me/notes.git\n", ""},
      {"http://127.0.0.1/me/notes.git", http},
      {"HTTP://github.com/me/notes.git", http},
      {" http://x", http},
      {"/home/me/shared/notes.git", folder},
      {"git@github.com:me/notes.git", folder},
      {"file:///srv/notes.git", folder},
      {"", folder},
  };
  for (const auto& [remote, text] : cases) EXPECT_EQ(refusal_of(remote), text) << remote;
}

}  // namespace
}  // namespace zelt::git_sync
