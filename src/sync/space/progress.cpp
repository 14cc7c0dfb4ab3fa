#include "sync/space/progress.h"

#include <string>

namespace zelt::sync {

ProgressSink progress_to_events(platform::EventSink& events) {
  return [&events](std::string_view phase, std::uint64_t current, std::uint64_t total) {
    // Members in name order, as every free-form payload.
    Json payload = Json::object();
    payload["current"] = current;
    payload["phase"] = std::string(phase);
    payload["total"] = total;
    events.emit("sync-progress", payload);
  };
}

}  // namespace zelt::sync
