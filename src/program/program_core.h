#pragma once
// The core of the program on this machine: the Linux seams that the caller
// leaves open, the embedding engine, and the team's hooks into the sync.
// `zelt` and `zeltctl` make theirs here.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/core.h"

namespace zelt::program {

// A core on the given data directory (else the XDG one); hidden windows come
// from the shell, when the process has one.
std::unique_ptr<Core> make_core(std::optional<std::filesystem::path> data_dir,
                                std::shared_ptr<platform::EventSink> events = nullptr, AppConfig config = {},
                                std::shared_ptr<platform::HiddenWindows> windows = nullptr);

}  // namespace zelt::program
