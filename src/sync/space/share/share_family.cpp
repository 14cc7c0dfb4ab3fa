/*
 * Works out which machines belong together by following parent_key in equipment_registry. The walk
 * first climbs from the asked machine to the top of its chain, then descends breadth first and
 * collects the children, and finally looks up a display name for each key. Both walks remember the
 * keys they have passed, so parent rows that form a loop still end. The keys and names lists run
 * in parallel, and callers rely on the root being at index 0.
 */
#include "sync/space/share/share_family.h"

#include <set>

#include <fmt/format.h>

#include "core/db/named_params.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {

namespace {

std::vector<std::string> child_keys(db::Connection& conn, std::string_view space_id, std::string_view key) {
  std::vector<std::string> children;
  auto st = db::prepare_named(conn,
                              "SELECT equipment_key FROM equipment_registry WHERE org_id = :space "
                              "AND parent_key = :key ORDER BY display_name, equipment_key",
                              {{":space", db::Value(space_id)}, {":key", db::Value(key)}});
  while (st.step()) children.push_back(st.text(0));
  return children;
}

// The key where the walk up the parent chain stops; a parent chain that comes
// back to a key already passed stops there.
std::string family_root(db::Connection& conn, std::string_view space_id, std::string key,
                        std::optional<MachineParent> row) {
  // Holds the starting key from the outset, so a loop back to it is noticed. For A with parent B
  // and B with parent A, the walk moves to B, meets A again and returns B.
  std::set<std::string> reached{key};
  while (row && row->parent_key) {
    const auto parent = trim_white_space(*row->parent_key);
    if (parent.empty() || !reached.emplace(parent).second) break;
    // The key moves up before its row is looked up, so a parent named by a child but lacking a row
    // of its own still becomes the root; the empty row then ends the loop.
    key = std::string(parent);
    row = machine_parent_key(conn, space_id, key);
  }
  return key;
}

}  // namespace

std::string equipment_display_name(db::Connection& conn, std::string_view user_id, std::string_view key) {
  try {
    // The comparison org_id = :user is 1 for the user's own space, so DESC puts that row first and
    // the team spaces follow by id.
    auto st = db::prepare_named(conn,
                                "SELECT display_name FROM equipment_registry WHERE equipment_key = :key "
                                "AND (org_id = :user OR org_id IN (SELECT space_id FROM space_members "
                                "WHERE user_id = :user AND status = 'active')) "
                                "ORDER BY org_id = :user DESC, org_id",
                                {{":key", db::Value(key)}, {":user", db::Value(user_id)}});
    while (st.step()) {
      // A NULL or blank name does not end the search; the next space's row may have a usable one.
      if (st.is_null(0)) continue;
      auto name = st.text(0);
      if (!trim_white_space(name).empty()) return name;
    }
  } catch (const AppError&) {
  }
  return std::string(key);
}

std::optional<MachineParent> machine_parent_key(db::Connection& conn, std::string_view space_id,
                                                std::string_view key) {
  auto st = db::prepare_named(conn,
                              "SELECT parent_key FROM equipment_registry WHERE org_id = :space "
                              "AND equipment_key = :key",
                              {{":space", db::Value(space_id)}, {":key", db::Value(key)}});
  // No row and a row with a NULL parent are different answers: the first makes
  // resolve_share_family refuse, the second makes the machine a root.
  if (!st.step()) return std::nullopt;
  return MachineParent{st.optional_text(0)};
}

ShareFamily resolve_share_family(db::Connection& conn, std::string_view own_space_id, std::string_view key) {
  if (space_kind(conn, own_space_id) != "personal")
    throw AppError::other("Only a machine of your personal space can be shared.");
  auto row = machine_parent_key(conn, own_space_id, key);
  if (!row) throw AppError::other("This machine is not in your personal space.");

  const auto root = family_root(conn, own_space_id, std::string(key), row);
  ShareFamily family;
  family.keys.push_back(root);
  std::set<std::string> taken{root};
  std::vector<std::string> level{root};
  // Each pass handles one generation. A key enters the next level only when it is new to taken,
  // which ends the loop even when parents form a circle.
  while (!level.empty()) {
    std::vector<std::string> next;
    for (const auto& parent : level)
      for (auto& child : child_keys(conn, own_space_id, parent))
        if (taken.insert(child).second) {
          family.keys.push_back(child);
          next.push_back(std::move(child));
        }
    level = std::move(next);
  }
  // The climb trims parent_key but child_keys compares it exactly, so a parent stored with
  // surrounding blanks is found going up and not going down. The asked machine is still part of
  // its family.
  if (!taken.contains(std::string(key))) family.keys.emplace_back(key);

  for (const auto& k : family.keys) family.names.push_back(equipment_display_name(conn, own_space_id, k));
  if (!family.single()) {
    family.root_name = family.names.front();
    family.family_itself = family.keys.front() == key;
  }
  return family;
}

std::string family_phrase(std::string_view name) {
  // Only the test ignores case and outer blanks; the name is printed as given. "Pump" gives "the
  // Pump family", "Kiln Family" gives "the Kiln Family".
  if (unicode_lower(trim_white_space(name)).ends_with("family")) return fmt::format("the {}", name);
  return fmt::format("the {} family", name);
}

}  // namespace zelt::sync
