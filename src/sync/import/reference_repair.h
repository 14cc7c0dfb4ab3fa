#pragma once
// Settling the references an import left broken. Rows arrive table by table
// with foreign keys deferred, so a row may name one that never arrived: a
// reference to a table that does not travel is loosened (NULL, this computer's
// user, the target space); a row that names a missing row of a synced table is
// dropped as an orphan. What cannot be settled refuses the whole import.
// Violations that were already in the database when the import began are not
// the import's doing: they are neither repaired nor counted against it. Runs
// inside the import's transaction; the caller holds the database guard.
#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/error.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// One row of "PRAGMA foreign_key_check".
struct ForeignKeyViolation {
  std::string table;             // the referring table
  std::int64_t rowid = 0;        // the referring row
  std::string referenced_table;
  std::int64_t key_id = 0;       // the key's id in "PRAGMA foreign_key_list"
  auto operator<=>(const ForeignKeyViolation&) const = default;
};

using ViolationSet = std::set<ForeignKeyViolation>;

// Every violation the prepared check statement gives; unreadable rows are
// skipped.
std::vector<ForeignKeyViolation> read_foreign_key_violations(db::Statement& check);

// The violations in the database now. AppError Database.
ViolationSet record_foreign_key_violations(db::Connection& conn);

// The referring column of the table's foreign key with that id; none when no key
// has it. AppError Database.
std::optional<std::string> foreign_key_column(db::Connection& conn, std::string_view table, std::int64_t key_id);

// Whether the column accepts NULL (yes for an unknown column). AppError Database.
bool column_is_nullable(db::Connection& conn, std::string_view table, std::string_view column);

// The user who stands for the space here: the person whose personal space it
// is, else the organization's oldest user, else its earliest-joined active
// member who is a user here. None when there is none or on failure.
std::optional<std::string> find_local_user(db::Connection& conn, std::string_view space_id);

// The first row of the statement, run with the rowid, as `columns` texts joined
// with "|"; none when there is no row or a value is NULL, and on failure.
std::optional<std::string> read_row_key(db::Connection& conn, std::string_view sql, std::int64_t rowid,
                                        std::size_t columns);

// The number of violations not among `known`; 0 when the check fails.
std::uint64_t count_foreign_key_violations(db::Connection& conn, const ViolationSet& known = {});

// Up to 8 passes over the foreign-key check settling each new violation, then a
// final count. AppError Other "Import rolled back: rows in {} refer to rows this
// machine does not have. Nothing was changed." for a broken reference from a
// table that does not travel, "Import rolled back: some records refer to rows
// this machine does not have. Nothing was changed." when references stay broken;
// AppError Database on a failed check or write.
void repair_foreign_keys(db::Connection& conn, std::string_view space_id, ImportReport& report,
                         const ViolationSet& known = {});

// The report's account of the dropped orphans: one warning naming their tables,
// and the rows no longer counted as inserted. Nothing when none were dropped.
void note_dropped_orphans(ImportReport& report);

// "Import rolled back: {}" with the error's text (a failed COMMIT).
AppError rollback_error(const AppError& error);

}  // namespace zelt::sync
