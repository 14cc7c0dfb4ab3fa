#pragma once
// A set-up database with one team space, and what the member cache holds for
// it, read back as short texts that tables of cases compare.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "support/test_core.h"
#include "sync/tables/timestamps.h"

namespace zelt::testing {

inline constexpr const char* kCacheSpace = "team-notes";
// A seeded person: users.name "Eli Etch".
inline constexpr const char* kCacheUser = "user-2";

// What the cache and the member row say about the space and the user.
struct CacheState {
  std::vector<std::string> people;  // "login|name|role" in insertion order
  std::string members_at;           // host_members_at, "" for NULL
  std::int64_t stale = 0;
  std::string me;      // "login|role|checked_at", "" without a row
  std::string member;  // "role|status|joined_at|updated_at|left_at", "" without a row
  bool operator==(const CacheState&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const CacheState& s) {
  os << "{people [";
  for (const auto& p : s.people) os << p << "; ";
  return os << "], at " << s.members_at << ", stale " << s.stale << ", me " << s.me << ", member " << s.member << "}";
}

inline SystemTime at(const std::string& iso) {
  return SystemTime(std::chrono::milliseconds(*sync::parse_timestamp_millis(iso)));
}

struct MemberCacheFixture : ::testing::Test {
  TestCore t;

  void SetUp() override {
    t.setup();
    sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kCacheSpace +
        "', 'Notes', 'notes', 'team')");
  }
  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }

  CacheState state() {
    return db::with_database(t->database(), [&](db::Connection& c) {
      CacheState s;
      const std::vector<db::Value> space{db::Value(kCacheSpace)};
      const std::vector<db::Value> both{db::Value(kCacheSpace), db::Value(kCacheUser)};
      c.for_each("SELECT login || '|' || display_name || '|' || role FROM space_host_members WHERE space_id = ?1 "
                 "ORDER BY rowid",
                 space, [&](db::Statement& st) { s.people.push_back(st.text(0)); });
      s.members_at = c.query_text("SELECT host_members_at FROM organizations WHERE id = ?1", space).value_or("");
      s.stale = c.query_int("SELECT host_members_stale FROM organizations WHERE id = ?1", space).value_or(-1);
      s.me = c.query_text("SELECT login || '|' || COALESCE(role, '') || '|' || checked_at FROM space_host_me "
                          "WHERE space_id = ?1 AND user_id = ?2",
                          both)
                 .value_or("");
      s.member = c.query_text("SELECT role || '|' || status || '|' || joined_at || '|' || updated_at || '|' || "
                              "COALESCE(left_at, '') FROM space_members WHERE space_id = ?1 AND user_id = ?2",
                              both)
                     .value_or("");
      return s;
    });
  }
};

}  // namespace zelt::testing
