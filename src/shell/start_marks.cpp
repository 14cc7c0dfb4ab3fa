/*
 * Writes a named wall-clock time in milliseconds to standard error when the environment asks for
 * it, flushing at once so the line is not held back.
 */
#include "shell/start_marks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zelt::shell {

void mark_start(const char* name) {
  // Read at the first call only; a later change of the variable has no effect.
  static const bool on = std::getenv("ZELT_START_MARKS") != nullptr;
  if (!on) return;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::fprintf(stderr, "[Zelt] native %s %lld\n", name, static_cast<long long>(ms.count()));
  std::fflush(stderr);
}

}  // namespace zelt::shell
