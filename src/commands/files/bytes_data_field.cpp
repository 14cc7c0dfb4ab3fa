#include "commands/files/bytes_data_field.h"

#include <cstdint>
#include <vector>

namespace zelt {

void write_bytes_data_field(Json& result, std::string_view bytes) {
  // Kept as one binary value, which the answer's writer turns into the array
  // of numbers: a JSON value per byte would cost dozens of times the file.
  result["data"] = Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace zelt
