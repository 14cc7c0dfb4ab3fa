/*
 * Tests a name byte by byte against a fixed set, so the answer does not depend on the locale.
 */
#include "commands/python/runtime_file_name.h"

namespace zelt::python {

namespace {

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+';
}

}  // namespace

bool is_runtime_file_name(std::string_view name) {
  // Emptiness is tested first because front() needs a non-empty name.
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  for (char c : name)
    if (!is_name_byte(c)) return false;
  return true;
}

}  // namespace zelt::python
