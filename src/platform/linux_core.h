#pragma once
// The core of the program on this machine: the Linux implementations of every
// seam that the caller leaves open. `zelt` and `zeltctl` make theirs here.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/core.h"

namespace zelt::platform {

// The deps with each missing seam filled: the XDG data directory, the system
// clock, no events, this computer's name sources, libcurl, GIO's opener and
// the Secret Service.
CoreDeps with_linux_seams(CoreDeps deps);

// A core on the given data directory (else the XDG one); hidden windows come
// from the shell, when the process has one.
std::unique_ptr<Core> make_core(std::optional<std::filesystem::path> data_dir,
                                std::shared_ptr<EventSink> events = nullptr, AppConfig config = {},
                                std::shared_ptr<HiddenWindows> windows = nullptr);

}  // namespace zelt::platform
