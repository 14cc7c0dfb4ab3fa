#pragma once
// The release an update check found and the install step takes: one per
// process, reached through Core::state<HeldUpdate>().
#include <mutex>
#include <optional>

#include "core/json.h"

namespace zelt {

struct HeldUpdate {
  std::mutex mutex;
  std::optional<Json> pending;
};

}  // namespace zelt
