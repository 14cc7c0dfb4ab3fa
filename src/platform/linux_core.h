#pragma once
// The Linux implementations of every seam that the caller leaves open; the
// program's core (src/program) is made with them.
#include "core/core.h"

namespace zelt::platform {

// The deps with each missing seam filled: the XDG data directory, the system
// clock, no events, this computer's name sources, libcurl, GIO's opener and
// the Secret Service.
CoreDeps with_linux_seams(CoreDeps deps);

}  // namespace zelt::platform
