/*
 * Hands the call's owner id to the calculation code and answers its result as JSON.
 */
#include "commands/python_cancel.h"

#include <string>

#include "commands/python/calculation_run.h"

namespace zelt::commands {

Json python_cancel(CallContext& ctx) {
  return Json(python::cancel_calculation(ctx.core(), ctx.key<std::string>("ownerId")));
}

}  // namespace zelt::commands
