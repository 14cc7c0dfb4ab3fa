#pragma once
#include <string>

namespace zelt {

// A random (version 4) UUID, lower-case and hyphenated.
std::string new_uuid();

}  // namespace zelt
