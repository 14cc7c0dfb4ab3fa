#pragma once
// The rule for the name of a runtime file: shared by the install, which writes
// only such names, and the runtime's URL scheme, which serves only such names.
#include <string_view>

namespace zelt::python {

// 1 to 200 bytes of ASCII letters, digits, ".", "_", "-" and "+", not starting
// with ".": no path separator, no hidden name, no "..".
bool is_runtime_file_name(std::string_view name);

}  // namespace zelt::python
