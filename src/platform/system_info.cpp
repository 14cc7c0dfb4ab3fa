/*
 * Names the platform and the architecture; known targets are fixed at compile time, so an x86
 * build on a 64-bit machine still reports "x86".
 */
#include "platform/system_info.h"

#include <sys/utsname.h>

namespace zelt::platform {

std::string os_name() { return "linux"; }

std::string architecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__arm__)
  return "arm";
#elif defined(__i386__)
  return "x86";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  utsname u{};
  if (uname(&u) == 0) return u.machine;
  return "unknown";
#endif
}

}  // namespace zelt::platform
