/*
 * Refuses to open a hidden window or run a script in one, throwing the same sentence for both.
 */
#include "core/hidden_windows.h"

#include <stdexcept>

namespace zelt::platform {

void NoHiddenWindows::open(HiddenWindowSpec) { throw std::runtime_error(std::string(kNoHiddenWindows)); }

void NoHiddenWindows::evaluate(const std::string&, const std::string&) {
  throw std::runtime_error(std::string(kNoHiddenWindows));
}

}  // namespace zelt::platform
