/*
 * Finds a command's row and runs its body in place or as a pool task. Whatever the body throws
 * becomes a failed answer, so the responder hears of failures as well.
 */
#include "command_table/dispatcher.h"

#include "core/error.h"
#include "command_table/command_table.h"

namespace zelt {

namespace {

Answer run_body(Core& core, const CommandEntry& entry, const Payload& payload) {
  try {
    CallContext ctx(core, entry.name, entry.keys, payload);
    return Answer{true, entry.body(ctx)};
  } catch (const KeyError& e) {
    return Answer{false, Json(e.what())};
  } catch (...) {
    AppError error = to_app_error(std::current_exception());
    return Answer{false, error.to_json()};
  }
}

}  // namespace

bool dispatch_command(Core& core, Call call, bool already_on_a_task) {
  const CommandEntry* entry = find_command(call.name);
  if (!entry) return false;
  if (entry->mode == RunMode::InDispatcher || already_on_a_task) {
    Answer answer = run_body(core, *entry, call.payload);
    if (call.respond) call.respond(std::move(answer));
    return true;
  }
  // The task may start after this function returns, so the payload and the responder move into
  // shared storage; the entry points into the static table and needs no copy.
  auto shared = std::make_shared<Call>(std::move(call));
  core.tasks().spawn([&core, entry, shared] {
    Answer answer = run_body(core, *entry, shared->payload);
    if (shared->respond) shared->respond(std::move(answer));
  });
  return true;
}

}  // namespace zelt
