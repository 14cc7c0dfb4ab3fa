/*
 * Searches an error text for fixed phrases that mean a refused or missing sign-in. The text is
 * lower-cased first, so a new phrase has to be written in lower case.
 */
#include "git_sync/sign_in_rejection.h"

#include <string>

#include "core/utf8_text.h"

namespace zelt::git_sync {

bool is_sign_in_rejection(std::string_view text) {
  const std::string lower = ascii_lower(text);
  for (std::string_view words : {"rejected the stored sign-in", "authentication failed", "refused the credentials",
                                 "credentials were rejected", "no token is stored"})
    if (lower.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace zelt::git_sync
