/*
 * Pins which error texts count as a refused sign-in, judged by their wording alone.
 */
#include "git_sync/sign_in_rejection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::git_sync {
namespace {

TEST(SignInRejectionTest, RefusedSignInsAreToldApartFromOtherFailures) {
  // Letter case doesn't matter, and the telling words may sit inside a longer message. A missing
  // token counts as a rejection; an empty text doesn't.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Needs your sign-in: the host REJECTED THE STORED SIGN-IN.", true},
      {"remote: Authentication failed for 'https://gitlab.example.com/a.git'", true},
      {"The host refused the credentials", true},
      {"Your credentials were rejected", true},
      {"No token is stored for this repository", true},
      {"Could not reach gitlab.example.com: timeout", false},
      {"A sync is already running", false},
      {"", false},
  };
  for (const auto& [text, rejection] : cases) EXPECT_EQ(is_sign_in_rejection(text), rejection) << text;
}

}  // namespace
}  // namespace zelt::git_sync
