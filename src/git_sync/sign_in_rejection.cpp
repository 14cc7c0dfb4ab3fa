#include "git_sync/sign_in_rejection.h"

#include <string>

namespace zelt::git_sync {

bool is_sign_in_rejection(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (std::string_view words : {"rejected the stored sign-in", "authentication failed", "refused the credentials",
                                 "credentials were rejected", "no token is stored"})
    if (lower.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace zelt::git_sync
