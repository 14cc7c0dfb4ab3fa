#pragma once
// The native side's marks of a start, for the start-up measurement
// (scripts/measure-start.sh): with ZELT_START_MARKS set, each mark is one line
// "[Zelt] native <name> <epoch ms>" on the standard error stream, read beside
// the page's own marks; without it a mark costs one look at the environment.

namespace zelt::shell {

void mark_start(const char* name);

}  // namespace zelt::shell
