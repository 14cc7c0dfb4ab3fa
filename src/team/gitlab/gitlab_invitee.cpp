#include "team/gitlab/gitlab_invitee.h"

#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::team {

namespace {

// White space at either end is trimmed, and any run inside becomes one blank:
// a text without white space comes back unchanged and blank-free.
bool has_white_space(std::string_view text) {
  const std::string collapsed = collapse_white_space(text);
  return collapsed != text || collapsed.find(' ') != std::string::npos;
}

bool is_user_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

GitlabInvitee read_gitlab_invitee(std::string_view who) {
  std::string_view text = trim_white_space(who);
  while (text.starts_with('@')) text.remove_prefix(1);

  if (const auto at = text.find('@'); at != std::string_view::npos) {
    if (text.substr(at + 1).find('.') == std::string_view::npos || has_white_space(text))
      throw AppError::other("That is not an email address.");
    return GitlabInvitee{true, unicode_lower(text)};
  }
  bool valid = !text.empty() && text.size() <= 255;
  for (char c : text) valid = valid && is_user_name_character(c);
  if (!valid) throw AppError::other("Type a GitLab username, or an email address.");
  return GitlabInvitee{false, std::string(text)};
}

}  // namespace zelt::team
