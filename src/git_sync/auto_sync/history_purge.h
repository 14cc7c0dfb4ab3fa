#pragma once
// What the automatic sync clears out once, when it starts: history older than
// 60 days (versions, deletion rows, deleted case chats) and the figure folders
// of documents that are now gone for good.
#include <chrono>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr std::chrono::seconds kHistoryKeptFor{5'184'000};  // 60 days

// Never fails: a step that cannot run is skipped, and a failed statement of
// the deletion purge leaves every figure folder in place.
void purge_expired_history(Core& core);

}  // namespace zelt::git_sync
