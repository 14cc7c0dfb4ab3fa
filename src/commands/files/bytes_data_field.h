#pragma once
// The member "data" of results that carry a file's bytes (file_read, and the
// workspace's binary read): a JSON array of the bytes as decimal numbers 0 to
// 255, in order, written without spaces ("[1,2,255]"; "[]" for no bytes).
#include <string_view>

#include "core/json.h"

namespace zelt {

// Adds "data" as the next member of the result object being built.
void write_bytes_data_field(Json& result, std::string_view bytes);

}  // namespace zelt
