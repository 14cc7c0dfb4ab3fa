#pragma once
// Progress of an export or import: a phase label, the current item and the total.
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/seams.h"

namespace zelt::sync {

using ProgressSink = std::function<void(std::string_view phase, std::uint64_t current, std::uint64_t total)>;

// Relays each call to the page as the event "sync-progress" {current, phase, total}.
ProgressSink progress_to_events(platform::EventSink& events);

// Calls the sink when there is one.
inline void report_progress(const ProgressSink& sink, std::string_view phase, std::uint64_t current,
                            std::uint64_t total) {
  if (sink) sink(phase, current, total);
}

}  // namespace zelt::sync
