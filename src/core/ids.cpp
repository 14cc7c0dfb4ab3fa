#include "core/ids.h"

#include <uuid/uuid.h>

namespace zelt {

std::string new_uuid() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text);
}

}  // namespace zelt
