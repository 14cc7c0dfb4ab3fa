#pragma once
// Whom an owner names to add to a GitLab project: an e-mail address, to which
// GitLab sends an invitation, or a GitLab user name, added directly.
#include <string>
#include <string_view>

namespace zelt::team {

struct GitlabInvitee {
  bool is_email = false;
  std::string text;  // an address lower-cased; a user name as typed
  bool operator==(const GitlabInvitee&) const = default;
};

// Trimmed of white space and then of every leading "@". A text that still
// holds "@" is an address: it needs a "." after its first "@", no white space
// anywhere (Unicode's set), and is lower-cased (Unicode). Anything else is a
// user name of 1 to 255 bytes of ASCII letters, digits, "-", "." and "_".
// AppError Other "That is not an email address." or "Type a GitLab username,
// or an email address.".
GitlabInvitee read_gitlab_invitee(std::string_view who);

}  // namespace zelt::team
