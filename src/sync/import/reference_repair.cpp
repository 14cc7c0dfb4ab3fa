/*
 * Settles the rows that an import leaves pointing at rows that do not exist. Violations recorded
 * beforehand serve as a baseline; repair_foreign_keys takes only the new ones, drops the row or
 * changes its reference, and throws when some cannot be settled. note_dropped_orphans then turns
 * the drop counts into a warning and corrects the inserted totals, so it belongs after the repair.
 * The messages speak of a rollback, but nothing here performs one: the caller must undo the
 * transaction when an error comes out.
 */
#include "sync/import/reference_repair.h"

#include <algorithm>

#include <fmt/format.h>

#include "sync/tables/synced_tables.h"

namespace zelt::sync {

namespace {

// Bounds the repair, since a changed reference may itself name a missing row and come up again in
// each pass.
constexpr int kMaxPasses = 8;

// Table and column names here come from the database's own answers (the check
// and table pragmas), never from the tree.
std::string sql_name(std::string_view name) { return db::quote_identifier(name); }

// Runs the whole check afresh, because each repair pass changes which rows are in violation.
// Leaving out the known ones keeps the import from touching rows that were already broken before
// it.
std::vector<ForeignKeyViolation> new_violations(db::Connection& conn, const ViolationSet& known) {
  auto check = conn.prepare("PRAGMA foreign_key_check");
  auto all = read_foreign_key_violations(check);
  std::erase_if(all, [&](const ForeignKeyViolation& v) { return known.contains(v); });
  return all;
}

std::string join_keys(const SyncedTable& table) {
  std::string out;
  for (auto column : table.key_columns) {
    if (!out.empty()) out += ", ";
    out += column;
  }
  return out;
}

// Drops the referring row, with the sync traces of its key, so that it neither
// travels as a deletion nor counts as synced.
void drop_orphan(db::Connection& conn, const SyncedTable& table, const ForeignKeyViolation& v,
                 ImportReport& report) {
  // The key has to be read before the delete, as the row is gone afterwards.
  auto key = read_row_key(conn, fmt::format("SELECT {} FROM {} WHERE rowid = ?1", join_keys(table), table.table),
                          v.rowid, table.key_columns.size());
  auto deleted = conn.run(fmt::format("DELETE FROM {} WHERE rowid = ?1", table.table), {db::Value(v.rowid)});
  // A row with two broken references is listed twice in one pass. The second time it is already
  // deleted, and returning here counts it once.
  if (deleted == 0) return;
  if (key) {
    const std::vector<db::Value> params{db::Value(table.table), db::Value(*key)};
    conn.run("DELETE FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2", params);
    conn.run("DELETE FROM sync_seen WHERE table_name = ?1 AND record_id = ?2", params);
  }
  ++report.orphans_dropped[std::string(table.table)];
}

// Points the reference elsewhere; counted when the row was still there.
void relax_reference(db::Connection& conn, const ForeignKeyViolation& v, const std::string& column,
                     const db::Value& value, ImportReport& report) {
  std::int64_t changed;
  if (value.is_null()) {
    changed = conn.run(fmt::format("UPDATE {} SET {} = NULL WHERE rowid = ?1", sql_name(v.table), sql_name(column)),
                       {db::Value(v.rowid)});
  } else {
    changed = conn.run(fmt::format("UPDATE {} SET {} = ?1 WHERE rowid = ?2", sql_name(v.table), sql_name(column)),
                       {value, db::Value(v.rowid)});
  }
  if (changed > 0) ++report.references_relaxed;
}

// Chooses by the two tables involved. A missing parent in a synced table costs the referring row
// its place. A parent in a table that is not synced is replaced where possible: a nullable column
// is cleared, a required reference to users takes a local user, and one to organizations takes the
// space id. Whatever is left is dropped.
void settle(db::Connection& conn, const ForeignKeyViolation& v, std::string_view space_id, ImportReport& report) {
  const SyncedTable* table = find_synced_table(v.table);
  // Rows of a table that is not synced are never dropped or changed here, so the whole import has
  // to fail instead.
  if (!table) {
    throw AppError::other(fmt::format(
        "Import rolled back: rows in {} refer to rows this machine does not have. Nothing was changed.", v.table));
  }
  if (find_synced_table(v.referenced_table)) return drop_orphan(conn, *table, v, report);
  auto column = foreign_key_column(conn, v.table, v.key_id);
  if (!column) return drop_orphan(conn, *table, v, report);
  if (column_is_nullable(conn, v.table, *column)) return relax_reference(conn, v, *column, db::Value(), report);
  if (v.referenced_table == "users") {
    auto user = find_local_user(conn, space_id);
    if (!user) return drop_orphan(conn, *table, v, report);
    return relax_reference(conn, v, *column, db::Value(*user), report);
  }
  if (v.referenced_table == "organizations") return relax_reference(conn, v, *column, db::Value(space_id), report);
  drop_orphan(conn, *table, v, report);
}

// A query that fails counts as finding nobody, which lets find_local_user go on to its next query.
std::optional<std::string> first_user(db::Connection& conn, std::string_view sql, std::string_view space_id) {
  try {
    return conn.query_text(sql, {db::Value(space_id)});
  } catch (const AppError&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<ForeignKeyViolation> read_foreign_key_violations(db::Statement& check) {
  std::vector<ForeignKeyViolation> out;
  while (check.step()) {
    // A row of a table without rowids names no row that could be settled.
    if (check.column_type(0) != SQLITE_TEXT || check.column_type(1) != SQLITE_INTEGER ||
        check.column_type(2) != SQLITE_TEXT || check.column_type(3) != SQLITE_INTEGER) {
      continue;
    }
    // SQLite's columns here are the referring table, the rowid, the referenced table and the
    // number of the foreign key, which foreign_key_column turns into a column name.
    out.push_back({check.text(0), check.integer(1), check.text(2), check.integer(3)});
  }
  return out;
}

// Must run before the import writes anything: a violation in this set is passed over by the repair
// and by the final count.
ViolationSet record_foreign_key_violations(db::Connection& conn) {
  auto check = conn.prepare("PRAGMA foreign_key_check");
  auto all = read_foreign_key_violations(check);
  return ViolationSet(all.begin(), all.end());
}

std::optional<std::string> foreign_key_column(db::Connection& conn, std::string_view table, std::int64_t key_id) {
  auto st = conn.prepare(fmt::format("PRAGMA foreign_key_list({})", sql_name(table)));
  while (st.step()) {
    if (st.column_type(0) != SQLITE_INTEGER || st.column_type(3) != SQLITE_TEXT) continue;
    if (st.integer(0) == key_id) return st.text(3);
  }
  return std::nullopt;
}

// Column 1 is the name and column 3 the NOT NULL flag, where 0 means that NULL is allowed. A
// column that is not found counts as nullable.
bool column_is_nullable(db::Connection& conn, std::string_view table, std::string_view column) {
  auto st = conn.prepare(fmt::format("PRAGMA table_info({})", sql_name(table)));
  while (st.step()) {
    if (st.column_type(1) != SQLITE_TEXT || st.column_type(3) != SQLITE_INTEGER) continue;
    if (st.text(1) == column) return st.integer(3) == 0;
  }
  return true;
}

// The queries run from the closest match to the loosest: a user whose id is the space id, then the
// earliest created user of that organization, then the active member who joined first.
std::optional<std::string> find_local_user(db::Connection& conn, std::string_view space_id) {
  for (const char* sql : {
           "SELECT id FROM users WHERE id = ?1",
           "SELECT id FROM users WHERE org_id = ?1 ORDER BY created_at LIMIT 1",
           "SELECT u.id FROM users u JOIN space_members m ON m.user_id = u.id WHERE m.space_id = ?1 AND "
           "m.status = 'active' ORDER BY m.joined_at LIMIT 1",
       }) {
    if (auto id = first_user(conn, sql, space_id)) return id;
  }
  return std::nullopt;
}

// Joins the key columns with a bar, so the values a and b give "a|b", the form in which
// drop_orphan looks up the sync traces. A missing row, a null part or a failed query gives no key.
std::optional<std::string> read_row_key(db::Connection& conn, std::string_view sql, std::int64_t rowid,
                                        std::size_t columns) {
  try {
    auto st = conn.prepare(sql);
    st.bind(1, db::Value(rowid));
    if (!st.step()) return std::nullopt;
    std::string key;
    for (std::size_t i = 0; i < columns; ++i) {
      if (st.is_null(static_cast<int>(i))) return std::nullopt;
      if (i) key += "|";
      key += st.text(static_cast<int>(i));
    }
    return key;
  } catch (const AppError&) {
    return std::nullopt;
  }
}

std::uint64_t count_foreign_key_violations(db::Connection& conn, const ViolationSet& known) {
  try {
    // Without a baseline there is nothing to subtract, so SQLite can do the counting.
    if (known.empty()) {
      return static_cast<std::uint64_t>(conn.query_int("SELECT count(*) FROM pragma_foreign_key_check").value_or(0));
    }
    return new_violations(conn, known).size();
  } catch (const AppError&) {
    return 0;
  }
}

void repair_foreign_keys(db::Connection& conn, std::string_view space_id, ImportReport& report,
                         const ViolationSet& known) {
  // Dropping a row can orphan the rows that name it; the next pass settles those.
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // The list is a snapshot: settling one entry may remove the row of a later one, whose update
    // or delete then changes nothing.
    auto violations = new_violations(conn, known);
    if (violations.empty()) break;
    for (const auto& v : violations) settle(conn, v, space_id, report);
  }
  // The loop also ends when its passes run out, so the outcome has to be checked once more.
  if (count_foreign_key_violations(conn, known) > 0) {
    throw AppError::other(
        "Import rolled back: some records refer to rows this machine does not have. Nothing was changed.");
  }
}

void note_dropped_orphans(ImportReport& report) {
  if (report.orphans_dropped.empty()) return;
  Count total = 0;
  std::string names;
  for (const auto& [table, count] : report.orphans_dropped) {  // std::map: ascending names
    total += count;
    if (!names.empty()) names += ", ";
    names += table;
  }
  report.warnings.push_back(
      fmt::format("{} record{} in {} referred to rows that are not in your organization and were left out.", total,
                  total == 1 ? "" : "s", names));
  for (const auto& [table, count] : report.orphans_dropped) {
    // Dropped rows no longer count as inserted, so 5 inserted and 2 dropped leave 3. A dropped row
    // need not have been counted as inserted, and std::min then stops the subtraction at zero: 1
    // inserted and 2 dropped leave 0.
    auto it = report.per_table.find(table);
    if (it != report.per_table.end()) it->second.inserted -= std::min(it->second.inserted, count);
  }
  report.inserted -= std::min(report.inserted, total);
}

// Only the message of the first error is carried over; the result is always of the general kind.
AppError rollback_error(const AppError& error) {
  return AppError::other(fmt::format("Import rolled back: {}", error.message()));
}

}  // namespace zelt::sync
