/*
 * Decides whether a share must be turned down and words the reason. One check looks at the target:
 * its kind, and whether it already holds a machine of the family. The other looks at the own space
 * for reading jobs that are still open on the family's manuals. Both only read, return the first
 * obstacle as a finished sentence, and depend on the root being the family's first key.
 */
#include "sync/space/share/share_refusals.h"

#include <fmt/format.h>

#include "core/db/named_params.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "sync/space/share/machine_names.h"
#include "sync/space/share/machine_presence.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kCannotJoinOne =
    "Joining two machines into one is not possible yet, so it stays in Personal and the team's copy stays as it is.";
constexpr std::string_view kCannotJoinFamily =
    "Joining two machines into one is not possible yet, so they stay in Personal and the team's copy stays as it is.";

// " (there: {team's name})" when the team calls the machine otherwise, else "".
std::string team_name_note(db::Connection& conn, std::string_view target_space, std::string_view key,
                           std::string_view name) {
  auto st = db::prepare_named(conn,
                              "SELECT display_name FROM equipment_registry WHERE org_id = :target "
                              "AND equipment_key = :key",
                              {{":target", db::Value(target_space)}, {":key", db::Value(key)}});
  // A missing row or a NULL name leaves nothing to set beside the person's own name.
  if (!st.step() || st.is_null(0)) return {};
  const auto there = st.text(0);
  const auto trimmed = trim_white_space(there);
  // Outer blanks and ASCII case do not count as a difference: "Press 4" and "press 4 " give no
  // note. Letters beyond ASCII are not folded, so "Ä" and "ä" do.
  if (trimmed.empty() || ascii_lower(trimmed) == ascii_lower(trim_white_space(name))) return {};
  return fmt::format(" (there: {})", there);
}

// The table is looked up by name first, because a query on a table that does not exist fails when
// prepared.
bool consolidation_jobs_exist(db::Connection& conn) {
  try {
    auto st = db::prepare_named(conn,
                                "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :name)",
                                {{":name", db::Value("consolidation_jobs")}});
    return st.step() && st.integer(0) != 0;
  } catch (const AppError&) {
    // A failed lookup counts as no such table, so the extraction jobs alone then decide whether
    // the family is busy.
    return false;
  }
}

// Meant for SELECT EXISTS queries, which give one row holding 0 or 1.
bool asks(db::Connection& conn, std::string_view sql, const db::NamedValues& values) {
  auto st = db::prepare_named(conn, sql, values);
  return st.step() && st.integer(0) != 0;
}

}  // namespace

std::optional<std::string> find_team_copy_conflict(db::Connection& conn, std::string_view target_space,
                                                   const ShareFamily& family) {
  if (space_kind(conn, target_space) != "team") return "Choose a team space to share it with.";
  // The keys are tried in family order, so when the team holds several of the machines the
  // sentence names the one nearest the front, the root before its children.
  for (std::size_t i = 0; i < family.keys.size(); ++i) {
    const auto& key = family.keys[i];
    if (!team_has_machine(conn, target_space, key)) continue;
    const auto& name = family.names[i];
    const auto note = team_name_note(conn, target_space, key, name);
    if (family.single()) return fmt::format("The team already has {}{}. {}", name, note, kCannotJoinOne);
    const auto family_name = family_phrase(family.root_name.value_or(family.names.front()));
    // Index 0 is the root, which stands for the family as a whole. With keys Line and Pump, a team
    // that holds only Pump is found at index 1, and the sentence names Pump as one of the machines
    // of the Line family.
    if (i != 0)
      return fmt::format("The team already has {}{}, one of the machines of {}, which move together. {}", name, note,
                         family_name, kCannotJoinFamily);
    return fmt::format("The team already has {}{}. {}", family_name, note, kCannotJoinFamily);
  }
  return std::nullopt;
}

std::optional<std::string> check_family_busy(db::Connection& conn, std::string_view own_space_id,
                                             const ShareFamily& family) {
  // The keys travel as one JSON array that json_each unpacks in SQL, so the statement stays the
  // same for a family of any size.
  const db::NamedValues values{{":own", db::Value(own_space_id)}, {":keys", db::Value(text_array_json(family.keys))}};
  // Jobs are matched through their document, which must be filed in the own space under a family
  // key; a job for the same machine in another space does not block.
  bool busy = asks(conn,
                   "SELECT EXISTS(SELECT 1 FROM kb_extraction_jobs WHERE status IN ('queued', 'processing') "
                   "AND document_id IN (SELECT id FROM kb_documents WHERE org_id = :own "
                   "AND equipment_key IN (SELECT value FROM json_each(:keys))))",
                   values);
  // Asked only when no extraction is open. Here a job blocks only while it is running, whereas a
  // queued extraction already blocks.
  if (!busy && consolidation_jobs_exist(conn))
    busy = asks(conn,
                "SELECT EXISTS(SELECT 1 FROM consolidation_jobs WHERE org_id = :own "
                "AND equipment_key IN (SELECT value FROM json_each(:keys)) AND status = 'running')",
                values);
  if (!busy) return std::nullopt;
  if (family.single()) return "One of its documents is still being read. Share it once the reading is done.";
  return fmt::format("A document of {} is still being read. Share the family once the reading is done.",
                     family_phrase(family.root_name.value_or(family.names.front())));
}

}  // namespace zelt::sync
