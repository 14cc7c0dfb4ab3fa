#pragma once
// The commands around this computer's sync identity: show it, and rename the
// computer as the other members see it.
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"
#include "sync/space/machine_identity.h"

namespace zelt {

struct SetMachineNameArgs {
  std::string name;
  ZELT_RECORD(SetMachineNameArgs, ZELT_FIELD(name))
};

// The identity as both commands answer it: the object id, name, created_at.
Json answer_machine_identity(const sync::MachineIdentity& identity);

namespace commands {
Json sync_machine(CallContext& ctx);
Json sync_set_machine_name(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
