#include "core/seams.h"
#include "core/shutdown_signal.h"

namespace zelt::platform {

bool SystemClock::wait_for(std::chrono::steady_clock::duration limit, ShutdownSignal& end) const {
  return end.wait_for(limit);
}

}  // namespace zelt::platform
