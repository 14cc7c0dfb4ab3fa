/*
 * Runs typed names through check_github_login and compares either the cleaned name or the
 * refusal's sentence. Surrounding blanks and leading "@" signs are dropped and the case is kept,
 * while misplaced hyphens and other characters are refused.
 */
#include "team/github/github_login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"

namespace zelt::team {
namespace {

// The cleaned name, or the refusal's sentence.
std::string checked(const std::string& typed) {
  try {
    return check_github_login(typed);
  } catch (const AppError& e) {
    return e.display();
  }
}

TEST(GithubLoginTest, ANameIsCleanedOrRefused) {
  const std::string refused = "That is not a GitHub account name.";
  // The longest name accepted: 39 letters pass unchanged, and the 40 in the table below are
  // refused.
  const std::string letters39(39, 'a');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"octo-cat", "octo-cat"},
      {"  Octo-Cat \t", "Octo-Cat"},
      {"@octo", "octo"},
      {" @@Octo ", "Octo"},
      {"a1-b2-c3", "a1-b2-c3"},
      {letters39, letters39},
      {"-octo", refused},
      {"octo-", refused},
      {"octo--cat", refused},
      {"octo_cat", refused},
      {"octo.cat", refused},
      {"", refused},
      {"   ", refused},
      {"@", refused},
      {"octo@cat", refused},
      {std::string(40, 'a'), refused},
      {"\xC3\xA9lodie", refused},
  };
  // The brackets make blanks and an empty name visible in a failure message.
  for (const auto& [typed, answer] : cases) EXPECT_EQ(checked(typed), answer) << "[" << typed << "]";
}

}  // namespace
}  // namespace zelt::team
