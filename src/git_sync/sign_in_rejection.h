#pragma once
// Whether a failed sync's sentence says the host refused the stored sign-in
// (as opposed to a network or repository problem): such errors go away with a
// new sign-in.
#include <string_view>

namespace zelt::git_sync {

// True when the text, ASCII letters lower-cased, contains "rejected the stored
// sign-in", "authentication failed", "refused the credentials", "credentials
// were rejected" or "no token is stored".
bool is_sign_in_rejection(std::string_view text);

}  // namespace zelt::git_sync
