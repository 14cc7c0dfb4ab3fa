/*
 * Makes random UUID texts through libuuid and checks the form of given ones, without looking at
 * their version or variant digits.
 */
#include "core/ids.h"

#include <uuid/uuid.h>

namespace zelt {

std::string new_uuid() {
  uuid_t id;
  uuid_generate_random(id);
  // 36 characters and the closing NUL that uuid_unparse_lower writes.
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text);
}

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace zelt
