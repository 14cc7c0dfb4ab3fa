/*
 * Turns progress calls into "sync-progress" events with the phase, the current count and the
 * total.
 */
#include "sync/progress.h"

#include <string>

namespace zelt::sync {

ProgressSink progress_to_events(platform::EventSink& events) {
  // Captures the event sink by reference, so it must outlive the returned function.
  return [&events](std::string_view phase, std::uint64_t current, std::uint64_t total) {
    Json payload = Json::object();
    payload["phase"] = std::string(phase);
    payload["current"] = current;
    payload["total"] = total;
    events.emit("sync-progress", payload);
  };
}

}  // namespace zelt::sync
