/*
 * Deletes empty document slots pass by pass: each pass collects the candidates that are old
 * enough, then deletes and logs them one by one. It ends at the first pass that finds none, or
 * when the passes run out.
 */
#include "sync/export/spine_pruning.h"

#include <string>
#include <vector>

#include "core/ids.h"
#include "core/json.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

constexpr int kMaxPasses = 8;
constexpr std::int64_t kKeepYoungerThanMs = 87'000'000;  // 24 hours and 10 minutes

constexpr std::string_view kCandidates =
    "SELECT id, equipment_key, created_at FROM spine_slots s WHERE org_id = ?1 AND origin = 'document'\n"
    "                   AND NOT EXISTS (SELECT 1 FROM kb_nodes n WHERE n.spine_slot_id = s.id)\n"
    "                   AND NOT EXISTS (SELECT 1 FROM spine_slots c WHERE c.parent_id = s.id)";

struct Slot {
  std::string id;
  std::string equipment_key;
};

}  // namespace

// With an empty chain A > B > C, all old enough, pass one deletes C, pass two B, pass three A, and
// pass four finds nothing and stops.
std::uint64_t prune_empty_document_slots(db::Connection& conn, std::string_view space_id, SystemTime now) {
  const std::int64_t limit = unix_millis(now) - kKeepYoungerThanMs;
  std::uint64_t pruned = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // Collected first, so that the deletes don't change spine_slots while the query is still
    // walking it.
    std::vector<Slot> doomed;
    conn.for_each(kCandidates, {db::Value(space_id)}, [&](db::Statement& s) {
      // A slot made exactly at the limit stays; one whose created_at doesn't parse has no age to
      // protect it and goes.
      auto created = parse_timestamp_millis(s.text(2));
      if (created && *created >= limit) return;
      doomed.push_back({s.text(0), s.text(1)});
    });
    if (doomed.empty()) break;
    for (const auto& slot : doomed) {
      conn.run("DELETE FROM spine_slots WHERE id = ?1", {db::Value(slot.id)});
      Json op = Json::object();
      op["id"] = slot.id;
      op["type"] = "remove";
      conn.run(
          "INSERT INTO spine_ops_log (id, org_id, equipment_key, op, source, applied, created_at) "
          "VALUES (?1, ?2, ?3, ?4, 'sync-prune', 1, ?5)",
          {db::Value(new_uuid()), db::Value(space_id), db::Value(slot.equipment_key), db::Value(dump_compact(op)),
           db::Value(format_iso_millis(now))});
      ++pruned;
    }
  }
  return pruned;
}

}  // namespace zelt::sync
