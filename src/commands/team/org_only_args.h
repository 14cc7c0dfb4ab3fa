#pragma once
// The argument record of the team commands that take only a space.
#include <string>

#include "dispatch/decode.h"

namespace zelt {

struct OrgOnlyArgs {
  std::string org_id;
  ZELT_RECORD(OrgOnlyArgs, ZELT_FIELD(org_id))
};

}  // namespace zelt
