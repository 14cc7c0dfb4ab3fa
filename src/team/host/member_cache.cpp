/*
 * Decides from stored timestamps whether the host has to be asked again, and writes the host's
 * answer into the database. The refresh step runs the freshness check first and stores only after
 * a new answer has come. Storing touches the cached people, the stamps on the organization row,
 * and the account's own space_host_me and space_members rows, all in one transaction. Whether the
 * answer holds a role for the account decides if its member row is activated or removed.
 */
#include "team/host/member_cache.h"

#include <algorithm>

#include "core/error.h"
#include "core/time.h"
#include "sync/tables/timestamps.h"
#include "sync/space/member_stamp.h"

namespace zelt::team {

namespace {

// A stored stamp, or none when the query fails, finds nothing or the text does
// not read.
std::optional<std::int64_t> stored_millis(db::Connection& conn, std::string_view sql,
                                          const std::vector<db::Value>& params) {
  // A failed query looks like a missing stamp here, so the worst outcome is one more question to
  // the host, not an error.
  try {
    auto text = conn.query_text(sql, params);
    if (!text) return std::nullopt;
    return sync::parse_timestamp_millis(*text);
  } catch (const AppError&) {
    return std::nullopt;
  }
}

// left_at, not the status, tells a person's own leave from a removal that followed the host:
// mark_member_removed changes the status and does not set left_at. A failed query counts as not
// having left.
bool left_by_themselves(db::Connection& conn, std::string_view space_id, std::string_view user_id) {
  try {
    return conn.query_int("SELECT EXISTS(SELECT 1 FROM space_members WHERE space_id = ?1 AND user_id = ?2 AND "
                          "left_at IS NOT NULL)",
                          {db::Value(space_id), db::Value(user_id)})
               .value_or(0) != 0;
  } catch (const AppError&) {
    return false;
  }
}

// Deleting first makes people the host has dropped disappear; an empty list clears the cache and
// still counts as a new answer. This needs the caller's transaction, because a failed insert after
// the delete would otherwise lose the old list.
void store_people(db::Connection& conn, std::string_view space_id, const std::vector<HostMember>& people,
                  const std::string& now) {
  conn.run("DELETE FROM space_host_members WHERE space_id = ?1", {db::Value(space_id)});
  for (const HostMember& person : people)
    conn.run("INSERT INTO space_host_members (space_id, login, display_name, role) VALUES (?1, ?2, ?3, ?4)",
             {db::Value(space_id), db::Value(person.login), db::Value(person.name),
              db::Value(std::string(sync::space_role_text(person.role)))});
  conn.run("UPDATE organizations SET host_members_at = ?1, host_members_stale = 0 WHERE id = ?2",
           {db::Value(now), db::Value(space_id)});
}

// A host Reader is an ordinary member of the space itself.
std::string_view space_member_role(git_sync::HostRole role) { return role == git_sync::HostRole::Owner ? "owner" : "member"; }

void reactivate(db::Connection& conn, SystemTime now, std::string_view space_id, std::string_view user_id,
                git_sync::HostRole role) {
  const std::string stamp = sync::next_member_stamp(conn, now, space_id, user_id);
  // A new row takes the plain time, an existing one the stamp from next_member_stamp, and its
  // joined_at stays. The conflict's WHERE keeps updated_at still when nothing changes: an active
  // 'member' whom the host calls Reader is not written, while a host Owner turns that row into
  // 'owner'. A row with left_at set is not revived.
  conn.run(
      "INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) "
      "VALUES (?1, ?2, ?3, COALESCE((SELECT name FROM users WHERE id = ?2), ''), 'active', ?4, ?4) "
      "ON CONFLICT (space_id, user_id) DO UPDATE SET status = 'active', role = excluded.role, updated_at = ?5 "
      "WHERE space_members.left_at IS NULL AND (space_members.status <> 'active' OR space_members.role <> "
      "excluded.role)",
      {db::Value(space_id), db::Value(user_id), db::Value(std::string(space_member_role(role))),
       db::Value(format_iso_millis(now)), db::Value(stamp)});
}

}  // namespace

bool host_members_are_fresh(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                            std::optional<std::string_view> user_id) {
  std::optional<std::int64_t> latest =
      stored_millis(conn, "SELECT host_members_at FROM organizations WHERE id = ?1", {db::Value(space_id)});
  if (user_id) {
    const auto checked = stored_millis(conn, "SELECT checked_at FROM space_host_me WHERE space_id = ?1 AND user_id = ?2",
                                       {db::Value(space_id), db::Value(*user_id)});
    // Without an earlier check the account's own role is unknown, so even a list stored a second
    // ago does not spare the question.
    if (!checked) return false;
    latest = latest ? std::max(*latest, *checked) : *checked;
  }
  if (!latest) return false;
  // With the list stored at 10:00 and the account checked at 10:04, the later one counts: at 10:08
  // the age is 240,000 ms and fresh, at 10:09 it is exactly 300,000 ms and no longer fresh.
  return unix_millis(clock.now()) - *latest < kHostMembersFreshMillis;
}

HostMembersReport store_host_member_listing(db::Connection& conn, const platform::Clock& clock,
                                            std::string_view space_id, std::optional<std::string_view> user_id,
                                            std::string_view my_login, std::optional<git_sync::HostRole> my_role,
                                            const std::variant<std::vector<HostMember>, git_sync::HostCheckFailure>& members) {
  const SystemTime now = clock.now();
  const std::string now_text = format_iso_millis(now);
  const auto role_name = git_sync::host_role_name(my_role);
  const auto* failure = std::get_if<git_sync::HostCheckFailure>(&members);
  if (failure && failure->kind != git_sync::HostCheckFailure::Kind::NoAccess)
    throw AppError::other("The host did not list the team: " + git_sync::describe_host_failure(*failure));

  HostMembersReport report;
  report.my_role = role_name ? std::optional<std::string>(*role_name) : std::nullopt;
  report.my_login = std::string(my_login);

  db::Transaction tx(conn);
  if (const auto* people = std::get_if<std::vector<HostMember>>(&members)) {
    store_people(conn, space_id, *people, now_text);
    report.listed = people->size();
  } else {
    // The cached people and host_members_at stay as they were, so the old list remains but is
    // flagged until the next stored list sets the flag back to 0.
    conn.run("UPDATE organizations SET host_members_stale = 1 WHERE id = ?1", {db::Value(space_id)});
    report.stale = true;
  }
  // Someone who left by themselves gets no new checked_at either, so without an earlier one
  // host_members_are_fresh stays false for them.
  if (user_id && !left_by_themselves(conn, space_id, *user_id)) {
    conn.run(
        "INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (space_id, user_id) DO UPDATE SET login = excluded.login, role = excluded.role, "
        "checked_at = excluded.checked_at",
        {db::Value(space_id), db::Value(*user_id), db::Value(std::string(my_login)),
         role_name ? db::Value(std::string(*role_name)) : db::Value(), db::Value(now_text)});
    // The role alone decides here, even when the same answer carried a complete member list.
    if (my_role) reactivate(conn, now, space_id, *user_id, *my_role);
    else mark_member_removed(conn, clock, space_id, *user_id);
  }
  tx.commit();
  return report;
}

void mark_member_removed(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                         std::string_view user_id) {
  const SystemTime now = clock.now();
  const std::string now_text = format_iso_millis(now);
  const std::string stamp = sync::next_member_stamp(conn, now, space_id, user_id);
  // Only an active row is updated, so repeating the call does not move updated_at. An existing row
  // keeps its role; an inserted one starts as 'member'.
  conn.run(
      "INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) "
      "VALUES (?1, ?2, 'member', COALESCE((SELECT name FROM users WHERE id = ?2), ''), 'removed', ?3, ?3) "
      "ON CONFLICT (space_id, user_id) DO UPDATE SET status = 'removed', updated_at = ?4 "
      "WHERE space_members.status = 'active'",
      {db::Value(space_id), db::Value(user_id), db::Value(now_text), db::Value(stamp)});
  // The test on role leaves checked_at alone when the role was already cleared.
  conn.run("UPDATE space_host_me SET role = NULL, checked_at = ?1 WHERE space_id = ?2 AND user_id = ?3 AND role IS "
           "NOT NULL",
           {db::Value(now_text), db::Value(space_id), db::Value(user_id)});
}

}  // namespace zelt::team
