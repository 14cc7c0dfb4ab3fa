/*
 * Answers two questions about a space's past syncs: its latest log entries and the news since a
 * given moment. Both commands check the space first, read under a DatabaseGuard inside
 * run_blocking_work, and build the JSON after the guard is released.
 */
#include "commands/sync/history.h"

#include <algorithm>

#include "core/blocking_work.h"
#include "core/db/slot.h"
#include "dispatch/records.h"
#include "sync/space/own_space.h"
#include "sync/history/sync_log.h"
#include "sync/history/sync_news.h"

namespace zelt {

namespace {

constexpr std::string_view kHistoryFailed = "The history did not run";

}  // namespace

std::int64_t history_limit(const std::optional<std::uint32_t>& limit) {
  if (!limit) return 10;
  // The limit is widened to 64 bits before it is clamped, so even 4294967295 stays positive and
  // comes out as 100.
  return std::clamp<std::int64_t>(*limit, 1, 100);
}

namespace commands {

Json sync_history(CallContext& ctx) {
  auto args = ctx.args<HistoryArgs>();
  Core& core = ctx.core();
  sync::ensure_own_space(core, args.org_id);
  const auto limit = history_limit(args.limit);
  auto entries = run_blocking_work(core, kHistoryFailed, [&] {
    db::DatabaseGuard guard(core.database());
    return list_sync_log(guard.conn(), args.org_id, limit);
  });
  Json out = Json::array();
  for (const auto& entry : entries) out.push_back(sync_log_entry_json(entry));
  return out;
}

// The since text goes to collect_sync_news as it came; nothing here checks its form.
Json sync_news(CallContext& ctx) {
  auto args = ctx.args<NewsArgs>();
  Core& core = ctx.core();
  sync::ensure_own_space(core, args.org_id);
  auto news = run_blocking_work(core, kHistoryFailed, [&] {
    db::DatabaseGuard guard(core.database());
    return sync::collect_sync_news(guard.conn(), args.org_id, args.since);
  });
  return sync::sync_news_json(news);
}

}  // namespace commands

}  // namespace zelt
