/*
 * Shares a machine of the person's own space, with its family, into a team space, all in one
 * transaction. The target and the possible refusals are checked first, then the preview and the
 * state of the registry rows are taken, and only then are rows moved and the moves recorded. Any
 * exception on the way leaves before the commit.
 */
#include "sync/space/share/machine_share.h"

#include <vector>

#include "core/db/named_params.h"
#include "core/error.h"
#include "sync/space/share/machine_presence.h"
#include "sync/space/share/selected_rows_move.h"
#include "sync/space/share/share_family.h"
#include "sync/space/share/share_refusals.h"
#include "sync/space/share/share_tables.h"
#include "sync/space/share/team_move_label.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {

namespace {

// A machine with its own registry row was moved from here: its record wins
// over an earlier one. A machine known only through its indexes keeps the
// record it has.
void record_machine_moves(db::Connection& conn, const MachineShare& share, const ShareFamily& family,
                          const std::vector<bool>& had_row) {
  // One label serves the whole family, as all its machines go between the same two spaces.
  // `had_row` runs parallel to `family.keys`: entry i tells whether key i had a registry row
  // before the move.
  const auto label = team_move_label(conn, share.own_space, share.to_space);
  for (std::size_t i = 0; i < family.keys.size(); ++i)
    db::run_named(conn,
                  std::string(had_row[i] ? "INSERT OR REPLACE" : "INSERT OR IGNORE") +
                      " INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, moved_at, "
                      "machine_id) VALUES ('machine', :key, :from, :target, :space_name, :role, :now, :machine)",
                  {{":key", db::Value(family.keys[i])},
                   {":from", db::Value(share.own_space)},
                   {":target", db::Value(share.to_space)},
                   {":space_name", db::Value(label.space_name)},
                   {":role", db::Value(label.role)},
                   {":now", db::Value(share.now)},
                   {":machine", db::Value(share.machine_id)}});
}

}  // namespace

SharePreview share_machine_into_team(db::Connection& conn, const MachineShare& share) {
  db::Transaction tx(conn);
  if (space_kind(conn, share.to_space) != "team") throw AppError::other("Choose a team space to share it with.");
  const auto family = resolve_share_family(conn, share.own_space, share.equipment_key);
  if (auto refusal = find_team_copy_conflict(conn, share.to_space, family)) throw AppError::other(*refusal);
  if (auto refusal = check_family_busy(conn, share.own_space, family)) throw AppError::other(*refusal);

  // Both the preview and `had_row` have to be taken before the move; afterwards a moved registry
  // row is no longer in the own space and would read as never there.
  auto result = count_share_preview(conn, share.own_space, family);
  std::vector<bool> had_row;
  for (const auto& key : family.keys) had_row.push_back(machine_row_exists(conn, share.own_space, key));
  const auto moved =
      move_selected_rows(conn, share.own_space, share.to_space, share.machine_id, share.now, TwinRows::Kept);
  record_machine_moves(conn, share, family, had_row);
  // These two numbers come from the move itself and replace what the preview held.
  result.links_removed = moved.links_removed;
  result.left_unfiled = moved.left_unfiled;
  reset_share_temp_tables(conn);
  tx.commit();
  return result;
}

}  // namespace zelt::sync
