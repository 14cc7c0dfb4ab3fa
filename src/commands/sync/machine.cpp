#include "commands/sync/machine.h"

#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt {

namespace {

constexpr std::size_t kMaxNameCodePoints = 60;

}  // namespace

Json answer_machine_identity(const sync::MachineIdentity& identity) { return identity.to_json(); }

namespace commands {

Json sync_machine(CallContext& ctx) {
  Core& core = ctx.core();
  const auto data_dir = resolve_app_data_dir(core);
  return answer_machine_identity(sync::load_machine_identity(core, data_dir));
}

Json sync_set_machine_name(CallContext& ctx) {
  auto args = ctx.args<SetMachineNameArgs>();
  Core& core = ctx.core();
  const auto data_dir = resolve_app_data_dir(core);
  // Loaded before the name is judged: a first call makes the identity even when
  // its name is then refused.
  auto identity = sync::load_machine_identity(core, data_dir);
  const auto name = trim_white_space(args.name);
  if (name.empty() || first_code_points(name, kMaxNameCodePoints).size() != name.size())
    throw AppError::other("Machine name must be 1 to 60 characters");
  identity.name = std::string(name);
  sync::write_machine_identity(data_dir, identity);
  return answer_machine_identity(identity);
}

}  // namespace commands

}  // namespace zelt
