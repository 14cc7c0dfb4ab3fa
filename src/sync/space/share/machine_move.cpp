/*
 * Moves one machine's rows into a team space, then calls itself for each child machine that may
 * follow. Each call gathers the names the machine has in both spaces, selects the rows, moves them
 * and resets the temporary tables before it turns to a child. Children are looked at only once the
 * machine's registry row has left the source space. `moved_keys` is shared by the whole recursion,
 * so a loop of parent keys ends as well.
 */
#include "sync/space/share/machine_move.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "core/db/named_params.h"
#include "sync/space/share/machine_names.h"
#include "sync/space/share/machine_presence.h"
#include "sync/space/share/selected_rows_move.h"
#include "sync/space/share/share_selection.h"
#include "sync/space/share/share_tables.h"
#include "sync/space/share/stored_aliases.h"
#include "sync/space/share/team_move_label.h"
#include "sync/space/team_spaces.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

// Takes the place of a move time that does not read, so that no created or changed time compares
// as later than the move.
constexpr std::int64_t kLaterThanAnyTime = std::numeric_limits<std::int64_t>::max();

struct RegistryEntry {
  std::string aliases;
  std::int64_t created_ms = 0;  // 0 when created_at does not read
};

std::optional<RegistryEntry> registry_entry(db::Connection& conn, std::string_view space, std::string_view key) {
  auto st = db::prepare_named(conn,
                              "SELECT aliases, created_at FROM equipment_registry "
                              "WHERE org_id = :space AND equipment_key = :key",
                              {{":space", db::Value(space)}, {":key", db::Value(key)}});
  if (!st.step()) return std::nullopt;
  // An unreadable created_at becomes 0, earlier than any move time after 1970, so the row's
  // aliases still count.
  return RegistryEntry{st.text(0), parse_timestamp_millis(st.text(1)).value_or(0)};
}

struct ChildMachine {
  std::string key;
  std::int64_t changed_ms = 0;  // the later of its readable created_at and updated_at
};

// Collects all children before returning, so that no query is still stepping through
// equipment_registry while the caller moves or detaches its rows.
std::vector<ChildMachine> child_machines(db::Connection& conn, std::string_view space, std::string_view key) {
  std::vector<ChildMachine> children;
  auto st = db::prepare_named(conn,
                              "SELECT equipment_key, created_at, updated_at FROM equipment_registry "
                              "WHERE org_id = :space AND parent_key = :key ORDER BY equipment_key",
                              {{":space", db::Value(space)}, {":key", db::Value(key)}});
  while (st.step()) {
    const auto created = parse_timestamp_millis(st.text(1)).value_or(0);
    const auto updated = parse_timestamp_millis(st.text(2)).value_or(0);
    // One later edit is enough to hold a child back: created at 1000 and updated at 5000 gives
    // 5000, which is after a move at 3000. Two unreadable times give 0, which counts as unchanged.
    children.push_back({st.text(0), std::max(created, updated)});
  }
  return children;
}

// The child's record takes the parent's moved_at, not `now`. A record that is already there is
// left as it is.
void record_child_move(db::Connection& conn, const MachineMove& move, std::string_view child) {
  const auto label = team_move_label(conn, move.from_space, move.to_space);
  db::run_named(conn,
                "INSERT OR IGNORE INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, "
                "moved_at, machine_id) "
                "VALUES ('machine', :key, :from, :target, :space_name, :role, :moved_at, :machine)",
                {{":key", db::Value(child)},
                 {":from", db::Value(move.from_space)},
                 {":target", db::Value(move.to_space)},
                 {":space_name", db::Value(label.space_name)},
                 {":role", db::Value(label.role)},
                 {":moved_at", db::Value(move.moved_at)},
                 {":machine", db::Value(move.machine_id)}});
}

// A child that stays is no longer filed under a machine that left.
void detach_child(db::Connection& conn, const MachineMove& move, std::string_view child) {
  db::run_named(conn,
                "UPDATE equipment_registry SET parent_key = NULL, updated_at = :now "
                "WHERE org_id = :from AND equipment_key = :key",
                {{":now", db::Value(move.now)}, {":from", db::Value(move.from_space)}, {":key", db::Value(child)}});
}

}  // namespace

std::uint64_t move_machine_to_space(db::Connection& conn, const MachineMove& move, std::set<std::string>& moved_keys) {
  if (space_kind(conn, move.to_space) != "team") return 0;
  // The key is entered only after the team check, so a refused target does not use it up.
  if (!moved_keys.insert(move.equipment_key).second) return 0;

  const auto move_ms = parse_timestamp_millis(move.moved_at);
  const auto move_time = move_ms.value_or(kLaterThanAnyTime);
  const auto own = registry_entry(conn, move.from_space, move.equipment_key);
  // A registry row created after the move is not the one that was moved: created at 5000 with a
  // move at 3000, its aliases are left out.
  const bool own_aliases_count = own && own->created_ms <= move_time;

  std::vector<std::string> names;
  // An alias may be known to only one of the two spaces, so both lists are joined. The "[]" adds
  // no alias, only the key, which is already there.
  add_machine_names(names, move.equipment_key, stored_aliases(conn, move.to_space, move.equipment_key));
  add_machine_names(names, move.equipment_key, own_aliases_count ? own->aliases : "[]");

  ShareSelection selection;
  selection.from_space = move.from_space;
  selection.machine_keys = text_array_json({move.equipment_key});
  selection.machine_names = text_array_json(names);
  // A move time that does not read is later than any row: nothing is held back.
  if (move_ms) selection.cutoff = move.moved_at;
  selection.target_space = move.to_space;
  // move_selected_rows is not given the selection, so the selecting call must come directly before
  // it on the same connection. The reset must precede the recursion below, where each child makes
  // a selection of its own.
  select_share_rows(conn, selection);
  const auto result = move_selected_rows(conn, move.from_space, move.to_space, move.machine_id, move.now,
                                         TwinRows::Merged);
  reset_share_temp_tables(conn);

  auto moved = static_cast<std::uint64_t>(result.moved);
  // A registry row made after the move stays, and its child machines with it.
  if (machine_row_exists(conn, move.from_space, move.equipment_key)) return moved;

  for (const auto& child : child_machines(conn, move.from_space, move.equipment_key)) {
    if (child.changed_ms <= move_time && !team_has_machine(conn, move.to_space, child.key)) {
      // Only the key changes, so grandchildren are judged against the same move time and spaces
      // too.
      MachineMove child_move = move;
      child_move.equipment_key = child.key;
      moved += move_machine_to_space(conn, child_move, moved_keys);
      record_child_move(conn, move, child.key);
    } else {
      detach_child(conn, move, child.key);
    }
  }
  return moved;
}

}  // namespace zelt::sync
