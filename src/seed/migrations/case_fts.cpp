/*
 * Keeps a full-text index over the cases, filled by triggers and remade whole when its form or row
 * count is out of date. One SQL fragment yields the indexed values for the triggers and the first
 * fill alike, so both give the same text. The step first checks that the needed columns exist and
 * that the index is not already current, and then replaces everything in one transaction.
 */
#include "seed/migrations/case_fts.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace zelt::migrations {

namespace {

// The same names stand in `kColumns`, in the fts5 column list and in the UPDATE OF list; a change
// has to be made in all of them.
constexpr std::array<std::string_view, 5> kIndexedColumns = {"title", "hypothesis", "outcome_notes", "evidence",
                                                             "header"};

// The indexed values of the case row `p`, in column order after its rowid.
std::string case_values(std::string_view p) {
  // `p` is `new` in the triggers and `i` in the fill. The json_valid tests keep malformed JSON
  // from failing the write to the case itself; it is indexed as ''. Evidence `[{"text":"worn
  // seal","citation":"p. 4"},{"text":"leak"}]` gives "worn seal p. 4 leak ".
  return fmt::format(
      "{0}.rowid, {0}.title, coalesce({0}.hypothesis, ''), coalesce({0}.outcome_notes, ''), "
      "CASE WHEN json_valid({0}.evidence) THEN coalesce((SELECT group_concat("
      "coalesce(json_extract(e.value, '$.text'), '') || ' ' || coalesce(json_extract(e.value, '$.citation'), ''), ' ') "
      "FROM json_each({0}.evidence) e WHERE e.type = 'object'), '') ELSE '' END, "
      "CASE WHEN json_valid({0}.header) THEN coalesce((SELECT group_concat(h.value, ' ') "
      "FROM json_each({0}.header) h WHERE h.type = 'text' "
      "AND h.key NOT IN ('fix_held', 'fix_checked_at', 'resolution_class')), '') ELSE '' END",
      p);
}

constexpr std::string_view kColumns = "rowid, title, hypothesis, outcome_notes, evidence, header";

std::string remake_sql() {
  const auto insert_new = fmt::format("INSERT INTO case_fts({}) VALUES ({});", kColumns, case_values("new"));
  // The table stores its own text, since the joined JSON values are not columns of
  // `investigations`. That is why a plain DELETE by rowid works in the triggers.
  return fmt::format(
      "DROP TRIGGER IF EXISTS case_fts_insert;\n"
      "DROP TRIGGER IF EXISTS case_fts_delete;\n"
      "DROP TRIGGER IF EXISTS case_fts_update;\n"
      "DROP TABLE IF EXISTS case_fts;\n"
      "CREATE VIRTUAL TABLE case_fts USING fts5(title, hypothesis, outcome_notes, evidence, header, "
      "tokenize='unicode61');\n"
      "CREATE TRIGGER case_fts_insert AFTER INSERT ON investigations BEGIN\n  {0}\nEND;\n"
      "CREATE TRIGGER case_fts_delete AFTER DELETE ON investigations BEGIN\n"
      "  DELETE FROM case_fts WHERE rowid = old.rowid;\nEND;\n"
      "CREATE TRIGGER case_fts_update AFTER UPDATE OF title, hypothesis, outcome_notes, evidence, header "
      "ON investigations BEGIN\n"
      "  DELETE FROM case_fts WHERE rowid = old.rowid;\n  {0}\nEND;\n"
      "INSERT INTO case_fts({1}) SELECT {2} FROM investigations i;",
      insert_new, kColumns, case_values("i"));
}

bool has_indexed_columns(db::Connection& conn) {
  const auto columns = conn.table_columns("investigations");
  return std::all_of(kIndexedColumns.begin(), kIndexedColumns.end(), [&](std::string_view name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
  });
}

bool index_is_current(db::Connection& conn) {
  const auto table = conn.query_text("SELECT sql FROM sqlite_master WHERE type='table' AND name='case_fts'");
  const auto trigger = conn.query_text("SELECT sql FROM sqlite_master WHERE type='trigger' AND name='case_fts_update'");
  // An index bound to outside content, or one from before `header`, has an old form and is remade.
  if (!table || table->find("content=") != std::string::npos || table->find("header") == std::string::npos)
    return false;
  if (!trigger || trigger->find("json_each") == std::string::npos) return false;
  // Rows missed or left over show up here: 9 indexed for 10 cases means a remake.
  return conn.query_int("SELECT count(*) FROM case_fts") == conn.query_int("SELECT count(*) FROM investigations");
}

}  // namespace

void ensure_case_fts(MigrationRun& run) {
  run.held("case_fts: {}", [](db::Connection& conn) {
    if (!has_indexed_columns(conn) || index_is_current(conn)) return;
    // Drops and refill commit together, so a failure midway leaves the earlier index and triggers
    // in place.
    db::Transaction tx(conn);
    conn.exec_batch(remake_sql());
    tx.commit();
  });
}

}  // namespace zelt::migrations
