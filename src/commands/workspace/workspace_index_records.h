#pragma once
// Argument records of the workspace index commands. Each field list is the
// record's key matcher: exact member names, any other member ignored; the
// record is also accepted as an array in field order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/decode.h"

namespace zelt {

// Absent or null `paths`: the whole space; a list, even an empty one: those files only.
struct IndexArgs {
  std::string org_id;
  std::optional<std::vector<std::string>> paths;
  ZELT_RECORD(IndexArgs, ZELT_FIELD(org_id), ZELT_FIELD(paths))
};

struct WorkspaceSearchArgs {
  std::string org_id;
  std::string query;
  std::optional<std::uint64_t> limit;
  std::optional<std::uint64_t> offset;
  ZELT_RECORD(WorkspaceSearchArgs, ZELT_FIELD(org_id), ZELT_FIELD(query), ZELT_FIELD(limit), ZELT_FIELD(offset))
};

}  // namespace zelt
