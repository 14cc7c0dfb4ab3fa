#pragma once
// A set-up core whose person is signed in (the seeded personal space org-1),
// with one team space in which that person is a member, and small helpers to
// call space commands and write rows.
#include <gtest/gtest.h>

#include <string>

#include "core/db/slot.h"
#include "core/json.h"
#include "support/test_core.h"

namespace zelt::testing {

inline constexpr const char* kPersonal = "org-1";
inline constexpr const char* kTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

struct SignedInFixture : ::testing::Test {
  TestCore t;

  void SetUp() override {
    t.setup();
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + std::string(kTeam) +
        "', 'Team', 'team', 'team');"
        "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" +
        std::string(kTeam) + "', 'org-1', 'member', 'active');");
    Answer signed_in = call("git_sync_set_context", Json{{"org_id", kPersonal}});
    ASSERT_TRUE(signed_in.ok) << signed_in.value;
  }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  void run(const std::string& text, std::vector<db::Value> params) {
    db::with_database(t->database(), [&](db::Connection& c) { c.run(text, params); });
  }
  std::optional<std::int64_t> query_int(const std::string& text, std::vector<db::Value> params = {}) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(text, params); });
  }
  std::optional<std::string> query_text(const std::string& text, std::vector<db::Value> params = {}) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_text(text, params); });
  }

  // The command with {"args": args}.
  Answer call(std::string_view name, const Json& args) {
    return t.call(name, dump_compact(Json{{"args", args}}));
  }
  // The answer's value; fails the test for a refusal.
  Json ok(std::string_view name, const Json& args) {
    Answer a = call(name, args);
    EXPECT_TRUE(a.ok) << name << ": " << a.value;
    return a.value;
  }
  // The refusal's text; "ok" for an answer.
  std::string error(std::string_view name, const Json& args) {
    Answer a = call(name, args);
    return a.ok ? "ok" : a.value.get<std::string>();
  }
};

}  // namespace zelt::testing
