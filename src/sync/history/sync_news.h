#pragma once
// What came in with a space's git syncs since a given time: the new documents,
// cases and pieces of knowledge with the name of who made them, and the
// knowledge counts per name that the syncs' import reports add up.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// At most the 1000 newest reports are read, and this many rows kept.
inline constexpr std::size_t kNewsRows = 5000;

struct SyncNews {
  std::vector<ChangeRow> rows;  // newest report first, each report's rows in stored order
  std::map<std::string, Count> knowledge_by;
};

// Reads the reports of the space's syncs logged after `since` (text
// comparison). Unreadable reports and rows are passed over. The caller holds
// the database guard; AppError Database.
SyncNews collect_sync_news(db::Connection& conn, std::string_view space_id, std::string_view since);

// {"rows": [...], "knowledge_by": {...}}, both always present.
Json sync_news_json(const SyncNews& news);

}  // namespace zelt::sync
