/*
 * Folds selected rows into the target space's rows of the same natural key, one table at a time.
 * For each table the pairs are listed first, then each pair is merged by that table's own rule and
 * its moving row is deleted. The temporary selection is trimmed last, so it keeps only ids that
 * still have a stored row. The three merge helpers write only to the kept row; deleting the moving
 * one is left to the shared loop.
 */
#include "sync/space/share/twin_merge.h"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/db/named_params.h"
#include "core/json.h"
#include "core/seams.h"
#include "sync/merge/knowledge_index_merge.h"
#include "sync/merge/paragraph_merge.h"
#include "sync/space/share/registry_aliases.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

// The knowledge-index merge dates its writes by a clock: this one stands still
// at the move's `now`, so every row the move touches carries the same stamp.
class StampClock : public platform::SystemClock {
 public:
  explicit StampClock(std::string_view now) : stamp_(parse_timestamp_millis(now)) {}
  std::chrono::system_clock::time_point now() const override {
    // A `now` that could not be parsed leaves no stamp, and the clock then runs as the system
    // clock.
    if (!stamp_) return SystemClock::now();
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(*stamp_));
  }

 private:
  std::optional<std::int64_t> stamp_;
};

// The strings are formatted straight into SQL, so `same_key` must use the aliases x and t that the
// query in twin_pairs declares.
struct TwinTable {
  std::string_view table;
  std::string_view temp;
  std::string_view same_key;  // x: the moving row, t: the target's
};

constexpr TwinTable kTwinTables[] = {
    {"equipment_registry", "share_registry", "t.equipment_key = x.equipment_key"},
    {"knowledge_indexes", "share_kidx", "t.equipment_key = x.equipment_key AND t.index_key = x.index_key"},
    {"system_indexes", "share_sidx", "t.equipment_key = x.equipment_key"},
};

struct TwinPair {
  std::string moving;
  std::string kept;
};

// Returns a finished list, so the merges and deletes that follow do not change the tables under an
// open query. One moving row can appear more than once: with target rows t1 and t2 of the same
// key, row a gives (a, t1) and (a, t2). The first pair merges and deletes a; the second finds no
// row and changes nothing.
std::vector<TwinPair> twin_pairs(db::Connection& conn, const TwinTable& twin, std::string_view target) {
  std::vector<TwinPair> pairs;
  auto st = db::prepare_named(conn,
                              fmt::format("SELECT x.id, t.id FROM {0} x JOIN {0} t ON t.org_id = :target AND {1} "
                                          "WHERE x.id IN (SELECT id FROM temp.{2}) ORDER BY x.id, t.id",
                                          twin.table, twin.same_key, twin.temp),
                              {{":target", db::Value(target)}});
  while (st.step()) pairs.push_back({st.text(0), st.text(1)});
  return pairs;
}

// Each merge reads the moving row first: a row already folded into another
// twin is gone and merges no further.
void merge_registry_row(db::Connection& conn, const TwinPair& pair, std::string_view now) {
  // Here h is the kept row and t the moving one. The two-argument max picks the larger value
  // within the joined row, so versions 3 and 5 store 5.
  auto st = db::prepare_named(conn,
                              "SELECT h.aliases, t.aliases, max(h.taught_version, t.taught_version) "
                              "FROM equipment_registry h, equipment_registry t WHERE h.id = :kept AND t.id = :moving",
                              {{":kept", db::Value(pair.kept)}, {":moving", db::Value(pair.moving)}});
  if (!st.step()) return;
  const auto aliases = merge_registry_aliases(st.text(0), st.text(1));
  const auto taught = st.value(2);
  // The aliases and the version are copied out before the reset, which ends the read so that the
  // UPDATE runs without an open statement on the same table.
  st.reset();
  db::run_named(conn,
                "UPDATE equipment_registry SET aliases = :aliases, taught_version = :taught, updated_at = :now "
                "WHERE id = :kept",
                {{":aliases", db::Value(aliases)}, {":taught", taught}, {":now", db::Value(now)},
                 {":kept", db::Value(pair.kept)}});
}

void merge_knowledge_index(db::Connection& conn, const TwinPair& pair, std::string_view target,
                           const platform::Clock& clock) {
  // A NULL text is read as an empty one, so the merge receives a string for both members.
  auto st = db::prepare_named(conn,
                              "SELECT COALESCE(content_md, ''), COALESCE(pending_additions_md, '') "
                              "FROM knowledge_indexes WHERE id = :moving",
                              {{":moving", db::Value(pair.moving)}});
  if (!st.step()) return;
  const Json texts{{"content_md", st.text(0)}, {"pending_additions_md", st.text(1)}};
  st.reset();
  merge_knowledge_index_text(conn, clock, target, pair.kept, {texts});
}

void merge_system_index(db::Connection& conn, const TwinPair& pair, std::string_view now) {
  // The aliases differ from the registry query: t is the kept row and x the moving one, so the
  // kept text goes first into the paragraph merge.
  auto st = db::prepare_named(conn,
                              "SELECT t.content_md, x.content_md FROM system_indexes t, system_indexes x "
                              "WHERE t.id = :kept AND x.id = :moving",
                              {{":kept", db::Value(pair.kept)}, {":moving", db::Value(pair.moving)}});
  if (!st.step()) return;
  const auto content = merge_paragraphs(st.text(0), st.text(1));
  st.reset();
  // The version rises by one for each merged pair, even when the merge adds no paragraph.
  db::run_named(conn,
                "UPDATE system_indexes SET content_md = :content, version = version + 1, updated_at = :now "
                "WHERE id = :kept",
                {{":content", db::Value(content)}, {":now", db::Value(now)}, {":kept", db::Value(pair.kept)}});
}

}  // namespace

void merge_selected_into_twins(db::Connection& conn, std::string_view target_space, std::string_view now) {
  const StampClock clock(now);
  for (const auto& twin : kTwinTables) {
    for (const auto& pair : twin_pairs(conn, twin, target_space)) {
      // The last branch takes any other table, so a new entry in kTwinTables needs its own branch
      // here or it is merged as a system index.
      if (twin.table == "equipment_registry") {
        merge_registry_row(conn, pair, now);
      } else if (twin.table == "knowledge_indexes") {
        merge_knowledge_index(conn, pair, target_space, clock);
      } else {
        merge_system_index(conn, pair, now);
      }
      // The tombstone this leaves tells the from space's other computers.
      db::run_named(conn, fmt::format("DELETE FROM {} WHERE id = :moving", twin.table),
                    {{":moving", db::Value(pair.moving)}});
    }
    // Merged rows no longer exist under their old id; without this step the selection would still
    // list them for whatever reads it next.
    conn.run(fmt::format("DELETE FROM temp.{} WHERE id NOT IN (SELECT id FROM {})", twin.temp, twin.table));
  }
}

}  // namespace zelt::sync
