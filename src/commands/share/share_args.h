#pragma once
// The argument records of the share preview and of sharing a machine: the
// team space first (field 0), then the machine's equipment key (field 1).
#include <optional>
#include <string>

#include "dispatch/decode.h"

namespace zelt {

struct SharePreviewArgs {
  std::optional<std::string> to_space;  // none: the team space is still to be made
  std::string equipment_key;
  ZELT_RECORD(SharePreviewArgs, ZELT_FIELD(to_space), ZELT_FIELD(equipment_key))
};

struct ShareMachineArgs {
  std::string to_space;
  std::string equipment_key;
  ZELT_RECORD(ShareMachineArgs, ZELT_FIELD(to_space), ZELT_FIELD(equipment_key))
};

}  // namespace zelt
