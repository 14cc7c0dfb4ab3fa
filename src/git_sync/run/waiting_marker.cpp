/*
 * Writes string lists as compact JSON and reads the waiting marker back to decide whether an
 * import is due. Anything in the marker that cannot be understood counts as a yes, so a damaged
 * marker costs an extra import rather than leaving records held back.
 */
#include "git_sync/run/waiting_marker.h"

#include "core/json.h"

namespace zelt::git_sync {

namespace {

// A tombstone counts like the case itself, so a case that was deleted here also ends the wait.
constexpr std::string_view kCaseCount =
    "SELECT (SELECT count(*) FROM investigations WHERE id = ?1) + "
    "(SELECT count(*) FROM sync_tombstones WHERE table_name = 'investigations' AND record_id = ?1)";
constexpr std::string_view kSpaceCount = "SELECT count(*) FROM organizations WHERE id = ?1";

}  // namespace

std::string write_json_string_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += dump_compact(Json(items[i]));
  }
  out += ']';
  return out;
}

bool check_waiting_marker(db::Connection& conn, std::string_view text) {
  // With exceptions off, broken text parses to a discarded value, which is not an array.
  const Json entries = Json::parse(text, nullptr, false);
  if (!entries.is_array()) return true;
  for (const auto& entry : entries)
    if (!entry.is_string()) return true;
  for (const auto& entry : entries) {
    const std::string& item = entry.get_ref<const std::string&>();
    const auto colon = item.find(':');
    if (colon == std::string::npos) return true;
    const std::string_view kind = std::string_view(item).substr(0, colon);
    // Only the first colon splits: "case:a:b" asks for the id "a:b".
    const std::string id = item.substr(colon + 1);
    std::string_view count_sql;
    if (kind == "case")
      count_sql = kCaseCount;
    else if (kind == "space")
      count_sql = kSpaceCount;
    else
      return true;
    if (conn.query_int(count_sql, {db::Value(id)}).value_or(0) > 0) return true;
  }
  return false;
}

}  // namespace zelt::git_sync
