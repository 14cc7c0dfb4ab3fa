#pragma once
// The argument records of the merge commands: two knowledge nodes, and two
// copies of one document in a space.
#include <string>

#include "dispatch/decode.h"

namespace zelt {

struct MergeNodesArgs {
  std::string canonical_id;
  std::string duplicate_id;
  ZELT_RECORD(MergeNodesArgs, ZELT_FIELD(canonical_id), ZELT_FIELD(duplicate_id))
};

struct MergeArgs {
  std::string org_id;
  std::string keep;
  std::string drop;
  ZELT_RECORD(MergeArgs, ZELT_FIELD(org_id), ZELT_FIELD(keep), ZELT_FIELD(drop))
};

}  // namespace zelt
