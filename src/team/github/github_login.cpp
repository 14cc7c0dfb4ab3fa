/*
 * Cleans a typed account name and tests it against fixed rules, then hands back its own copy or
 * throws one sentence for every kind of refusal.
 */
#include "team/github/github_login.h"

#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::team {

namespace {

constexpr std::size_t kLongestLogin = 39;

bool is_login_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool is_github_login(std::string_view name) {
  // The empty test has to come first, because front and back below need at least one character.
  if (name.empty() || name.size() > kLongestLogin) return false;
  if (name.front() == '-' || name.back() == '-' || name.find("--") != std::string_view::npos) return false;
  for (char c : name)
    if (!is_login_char(c)) return false;
  return true;
}

}  // namespace

std::string check_github_login(std::string_view typed) {
  // White space goes before the "@" signs: " @@bob " becomes "bob", while "@ bob" keeps its inner
  // space and is refused.
  std::string_view name = trim_white_space(typed);
  while (name.starts_with('@')) name.remove_prefix(1);
  if (!is_github_login(name)) throw AppError::other("That is not a GitHub account name.");
  return std::string(name);
}

}  // namespace zelt::team
