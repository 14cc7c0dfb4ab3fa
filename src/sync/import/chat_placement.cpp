/*
 * Settles how an incoming chat is tied to a space and case on this computer. A record is first
 * checked for a reference it must wait for; the incoming row is then adapted so that it does not
 * undo a local binding, and an unbound local chat can take over the incoming one. That last step
 * exists twice, as an SQL update and as the same change to a row in memory, so the two must be
 * changed together. A reference that is missing or not text counts as none.
 */
#include "sync/import/chat_placement.h"

#include "core/error.h"
#include "sync/tables/json_members.h"
#include "sync/tree/record_files.h"
#include "sync/tables/row_access.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kSessions = "chat_sessions";

std::optional<std::string> member_text(const Json& row, const std::string& name) {
  const Json* value = find_member(row, name);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::int64_t count_of(db::Connection& conn, std::string_view sql, std::string_view id) {
  return conn.query_int(sql, {db::Value(id)}).value_or(0);
}

// The chat a record of the chat tables belongs to, as a row; none when it is
// stored here already or cannot be found.
std::optional<Json> session_row(db::Connection& conn, const SyncTree& tree, std::string_view table,
                                const Json& row) {
  if (table == kSessions) return row;
  auto session_id = member_text(row, "session_id");
  if (!session_id) return std::nullopt;
  // A chat already stored here gives its messages a row to belong to, so they need not wait for
  // its space or case.
  if (count_of(conn, "SELECT count(*) FROM chat_sessions WHERE id = ?1", *session_id) > 0) return std::nullopt;
  try {
    return parse_record_json(read_text_under(tree, record_file_path(kSessions, *session_id))).row;
  } catch (const std::exception&) {
    return std::nullopt;  // missing or unreadable: nothing to wait for
  }
}

}  // namespace

std::optional<std::string> find_missing_chat_reference(db::Connection& conn, const SyncTree& tree,
                                                       std::string_view table, const Json& row) {
  const auto* descriptor = find_synced_table(table);
  if (!descriptor || !descriptor->chat_table) return std::nullopt;
  auto session = session_row(conn, tree, table, row);
  if (!session) return std::nullopt;
  // The space is tested before the case, so a chat lacking both reports only "space:{id}" and
  // names the case once the space is here.
  if (auto space = member_text(*session, "space_id");
      space && count_of(conn, "SELECT count(*) FROM organizations WHERE id = ?1", *space) == 0)
    return "space:" + *space;
  // The two counts are added: an existing case gives at least 1, a case deleted here gives 1 from
  // its tombstone, and only 0 + 0 makes the chat wait.
  if (auto case_id = member_text(*session, "space_case_id");
      case_id && count_of(conn,
                          "SELECT (SELECT count(*) FROM investigations WHERE id = ?1) + (SELECT count(*) FROM "
                          "sync_tombstones WHERE table_name = 'investigations' AND record_id = ?1)",
                          *case_id) == 0)
    return "case:" + *case_id;
  return std::nullopt;
}

void adopt_session_case(db::Connection& conn, const SyncedTable& table, Json& row) {
  if (table.table != kSessions || !row.is_object()) return;
  auto it = row.find("space_case_id");
  if (it != row.end()) {
    // Copied before the erase, which invalidates the iterator and the value it points to.
    Json case_id = *it;
    row.erase(it);
    if (case_id.is_string() &&
        count_of(conn, "SELECT count(*) FROM investigations WHERE id = ?1", case_id.get<std::string>()) >= 1)
      row["investigation_id"] = case_id;
    return;
  }
  const Json* space = find_member(row, "space_id");
  if (space && !space->is_null()) return;
  // The incoming row names no space here. If the local chat has one, both members are taken out of
  // the row, so that writing it has nothing to replace the local binding with.
  auto local = read_row_json(conn, table, row);
  if (local && member_text(*local, "space_id")) {
    row.erase("space_id");
    row.erase("investigation_id");
  }
}

void adopt_session_space(db::Connection& conn, const Json& row) {
  auto id = member_text(row, "id");
  auto space = member_text(row, "space_id");
  if (!id || !space) return;
  auto case_id = member_text(row, "investigation_id");
  // The space_id IS NULL condition protects an existing binding and makes a repeated call change
  // nothing; COALESCE keeps a case the chat already has.
  conn.run(
      "UPDATE chat_sessions SET space_id = ?2, investigation_id = COALESCE(investigation_id, ?3) WHERE id = ?1 AND "
      "space_id IS NULL",
      {db::Value(*id), db::Value(*space), case_id ? db::Value(*case_id) : db::Value()});
}

void adopt_session_space_in(Json& local_row, const Json& row) {
  auto id = member_text(row, "id");
  auto space = member_text(row, "space_id");
  // The ids are compared as optionals, so a local row without a text id never matches and is left
  // alone.
  if (!id || !space || member_text(local_row, "id") != id) return;
  const Json* local_space = find_member(local_row, "space_id");
  if (local_space && !local_space->is_null()) return;
  local_row["space_id"] = *space;
  const Json* local_case = find_member(local_row, "investigation_id");
  if (!local_case || local_case->is_null()) {
    auto case_id = member_text(row, "investigation_id");
    local_row["investigation_id"] = case_id ? Json(*case_id) : Json(nullptr);
  }
}

}  // namespace zelt::sync
