/*
 * Builds the JSON description of a command's keys, calling each key's own describe function.
 */
#include "dispatch/key_specs.h"

namespace zelt {

Json describe_keys(KeySpecs keys) {
  Json out = Json::array();
  for (const auto& key : keys)
    out.push_back({{"name", std::string(key.name)}, {"optional", key.optional}, {"type", key.describe()}});
  return out;
}

}  // namespace zelt
