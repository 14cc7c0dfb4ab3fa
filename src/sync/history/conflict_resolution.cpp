/*
 * Decides a stored conflict, either by stamping it closed or by writing the losing side back
 * first. For a restore the losing side is parsed, its file paths are localized, today's row is
 * looked up by its key, and the row to write is built from these. The upsert and the closing then
 * share one transaction. A failed read of the conflict itself looks like a missing conflict, while
 * errors from the later steps reach the caller.
 */
#include "sync/history/conflict_resolution.h"

#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "sync/import/file_locations.h"
#include "sync/tables/foreign_keys.h"
#include "sync/tables/json_members.h"
#include "sync/import/reference_repair.h"
#include "sync/tables/row_access.h"
#include "sync/merge/row_upsert.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

namespace {

struct StoredConflict {
  std::string table;
  std::string kept;
  std::string local_json;
  std::string remote_json;
  std::optional<std::string> fields_json;
};

std::optional<StoredConflict> try_read_conflict(db::Connection& conn, std::string_view id) {
  try {
    auto st = conn.prepare(
        "SELECT table_name, kept, local_json, remote_json, fields_json FROM sync_conflicts WHERE id = ?1");
    st.bind(1, db::Value(id));
    if (!st.step()) return std::nullopt;
    // NULL or another type in any of the first four is no conflict to decide.
    return StoredConflict{st.required_text(0), st.required_text(1), st.required_text(2), st.required_text(3),
                          st.nullable_text(4)};
  } catch (const AppError&) {
    return std::nullopt;
  }
}

StoredConflict read_conflict(db::Connection& conn, std::string_view id) {
  auto stored = try_read_conflict(conn, id);
  if (!stored) throw AppError::not_found("Conflict not found");
  return std::move(*stored);
}

// The disputed fields of a field-by-field merge; none for a whole-row decision
// (NULL, not an array of texts, or empty).
std::optional<std::vector<std::string>> disputed_fields(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  try {
    Json value = Json::parse(*text);
    if (!value.is_array() || value.empty()) return std::nullopt;
    std::vector<std::string> names;
    // One member that is not a text discards the whole list: ["title", 3] gives none and so leads
    // to a whole-row restore, not to a restore of title alone.
    for (const auto& name : value) {
      if (!name.is_string()) return std::nullopt;
      names.push_back(name.get<std::string>());
    }
    return names;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

Json read_losing_version(const std::string& text) {
  Json value;
  try {
    value = Json::parse(text);
  } catch (const Json::exception& e) {
    throw AppError::json(e.what());
  }
  // The conflict list shows such a side as an empty object, but a restore has to stop here: an
  // empty object has no key to find the record by and no values to write.
  if (!value.is_object()) throw AppError::json("invalid type: expected a JSON object");
  return value;
}

// The incoming version's values of this computer's own columns name people and
// files of another computer. Over a row that is here they keep today's values;
// a row written anew gets references this computer can honour.
void keep_own_columns(db::Connection& conn, const SyncedTable& table, Json& row, const std::optional<Json>& current,
                      std::string_view user_space) {
  if (current) {
    // A column missing from today's row is erased, not left with the incoming value, so the write
    // does not touch it.
    for (auto column : table.local_only_columns) {
      std::string name(column);
      if (const Json* value = find_member(*current, name))
        row[name] = *value;
      else
        row.erase(name);
    }
    return;
  }
  // Without a row here there are no values to keep. Only local-only columns that are foreign keys
  // and point at an absent row are changed; other values pass as they came.
  for (const auto& key : list_foreign_keys(conn, table.table)) {
    if (!table.is_local_only(key.child_column)) continue;
    const Json* value = find_member(row, key.child_column);
    if (!value || value->is_null() || referenced_row_exists(conn, key, *value)) continue;
    // Null is the first choice. The local user is a fallback for a column that refuses null, and
    // only where the key refers to users, since a user id means nothing in another table.
    if (column_is_nullable(conn, table.table, key.child_column)) {
      row[key.child_column] = nullptr;
    } else if (key.referenced_table == "users") {
      if (auto user = find_local_user(conn, user_space)) row[key.child_column] = *user;
    }
  }
}

// Builds the row without writing it, with one side effect: a field-by-field conflict whose record
// is gone is closed before the throw. That happens before decide_conflict opens its transaction,
// so the throw does not undo the closing.
Json build_restored_row(db::Connection& conn, std::string_view id, const SyncedTable& table,
                        const StoredConflict& stored, const std::filesystem::path& data_dir,
                        std::string_view user_space, std::string_view now) {
  // The merge kept one side in the database; the other one lost.
  const bool losing_is_incoming = stored.kept != "remote";
  // A kept value of "remote" means the incoming side won, so local_json is the loser. Any other
  // text makes remote_json the loser.
  Json losing = read_losing_version(losing_is_incoming ? stored.remote_json : stored.local_json);
  // Has to run before values are copied from the losing version into the row. The result, when
  // there is one, names the column whose location could not be placed; it is settled further down.
  const auto unplaced = localize_file_paths(table.table, losing, data_dir);
  const auto current = read_row_json(conn, table, losing);

  Json row;
  if (auto fields = disputed_fields(stored.fields_json)) {
    if (!current) {
      close_conflict(conn, id, now);
      throw AppError::not_found("This item was deleted after the conflict; there is nothing to restore.");
    }
    // Starts from today's row, so edits made to undisputed fields after the conflict survive. With
    // ["title"] only the title goes back to the losing text.
    row = *current;
    for (const auto& name : *fields) {
      if (losing_is_incoming && table.is_local_only(name)) continue;
      if (const Json* value = find_member(losing, name))
        row[name] = *value;
      else
        row.erase(name);  // not written: the column keeps its value
    }
  } else {
    row = std::move(losing);
    if (losing_is_incoming) keep_own_columns(conn, table, row, current, user_space);
  }

  // A file location that cannot be placed here is never written.
  if (unplaced && row.contains(*unplaced)) {
    // Today's location is used when there is one. A row written anew, or one whose location is
    // null today, gets an empty text instead.
    const Json* kept = current ? find_member(*current, *unplaced) : nullptr;
    row[*unplaced] = kept && !kept->is_null() ? *kept : Json("");
  }
  // Set last, so that neither a whole-row restore nor a disputed timestamp field can bring the old
  // time back.
  if (table.timestamp_column) row[std::string(*table.timestamp_column)] = std::string(now);
  return row;
}

}  // namespace

std::optional<ConflictAction> conflict_action_from_text(std::string_view text) {
  if (text == "keep") return ConflictAction::Keep;
  if (text == "restore") return ConflictAction::Restore;
  return std::nullopt;
}

std::optional<ConflictSpace> find_conflict_space(db::Connection& conn, std::string_view id) {
  try {
    auto st = conn.prepare("SELECT space_id FROM sync_conflicts WHERE id = ?1");
    st.bind(1, db::Value(id));
    if (!st.step()) return std::nullopt;
    // A result whose space_id is empty means the conflict exists but has no space; callers must
    // tell that apart from no result at all.
    return ConflictSpace{st.nullable_text(0)};
  } catch (const AppError&) {
    return std::nullopt;
  }
}

// An id without a row changes nothing and raises no error; a second call replaces the earlier
// decision time.
void close_conflict(db::Connection& conn, std::string_view id, std::string_view now) {
  conn.run("UPDATE sync_conflicts SET resolved_at = ?2 WHERE id = ?1", {db::Value(id), db::Value(now)});
}

void decide_conflict(db::Connection& conn, std::string_view id, ConflictAction action,
                     const std::filesystem::path& data_dir, std::string_view user_space, std::string_view now) {
  const StoredConflict stored = read_conflict(conn, id);
  // Leaves before the table lookup, so a conflict of a table that is not synced can still be
  // closed, though not restored.
  if (action == ConflictAction::Keep) {
    close_conflict(conn, id, now);
    return;
  }
  const SyncedTable* table = find_synced_table(stored.table);
  if (!table) throw AppError::other("Unknown table");

  Json row = build_restored_row(conn, id, *table, stored, data_dir, user_space, now);
  const auto columns = present_columns(row, conn.table_columns(table->table));
  // The restored row and the decision time are committed together: if the upsert throws, the
  // conflict stays open and can be decided again.
  db::Transaction transaction(conn);
  upsert_row(conn, *table, row, columns);
  close_conflict(conn, id, now);
  transaction.commit();
}

}  // namespace zelt::sync
