#include "commands/python_cancel.h"

#include <string>

namespace zelt::commands {

Json python_cancel(CallContext& ctx) {
  (void)ctx.key<std::string>("ownerId");
  // This build runs no Python, so no run or waiting owner can be stopped.
  return Json(false);
}

}  // namespace zelt::commands
