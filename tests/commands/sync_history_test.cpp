/*
 * Checks what the sync_history and sync_news commands answer from rows written straight into
 * sync_log, and how strictly read_change_row takes a row's JSON. The fixture's helpers insert the
 * log rows, then ok returns a command's answer and error its refusal text, which the tests compare
 * with exact sizes, ids and compact JSON. Rows have to be inserted before the command is called.
 * The order of an answer follows created_at, newest first, so the helpers' timestamps decide what
 * the tests expect.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "commands/sync/history.h"
#include "commands/signed_in_fixture.h"
#include "sync/history/change_row_reading.h"

namespace zelt {
namespace {

using testing::kPersonal;
using testing::kTeam;

struct SyncHistoryTest : testing::SignedInFixture {
  // `count` rows of the space, one a minute from 2026-02-01T10:00.
  void log_rows(int count, const char* space, const std::string& kind = "sync") {
    // The index becomes hour and minute: row 119 gets 10 + 119 / 60 = 11 and 119 % 60 = 59, so
    // 11:59, and the highest index is the newest row. Counts above 840 would run into hour 24. A
    // null space stores SQL NULL and puts "none" in the id.
    for (int i = 0; i < count; ++i)
      run("INSERT INTO sync_log (id, kind, report_json, created_at, space_id) VALUES (?1, ?2, '{}', ?3, ?4)",
          {db::Value(fmt::format("{}-{}", space ? space : "none", i)), db::Value(kind),
           db::Value(fmt::format("2026-02-01T{:02}:{:02}:00.000Z", 10 + i / 60, i % 60)),
           space ? db::Value(space) : db::Value()});
  }
  // Nests `import` as report.import, where sync_news finds its rows and knowledge_by. The space is
  // fixed to org-1, the id behind kPersonal.
  void log_sync(const std::string& id, const std::string& at, const Json& import, const char* kind = "sync") {
    run("INSERT INTO sync_log (id, kind, report_json, created_at, space_id) VALUES (?1, ?2, ?3, ?4, 'org-1')",
        {db::Value(id), db::Value(kind), db::Value(dump_compact(Json{{"report", {{"import", import}}}})),
         db::Value(at)});
  }
  Json history(const Json& args) { return ok("sync_history", args); }
};

TEST_F(SyncHistoryTest, TheLimitIsOneAtLeastTenByDefaultAndAHundredAtMost) {
  // A missing limit takes the default of 10, while a given 0 is raised to 1.
  EXPECT_EQ(history_limit(std::nullopt), 10);
  EXPECT_EQ(history_limit(0), 1);
  EXPECT_EQ(history_limit(7), 7);
  EXPECT_EQ(history_limit(100), 100);
  EXPECT_EQ(history_limit(500), 100);

  // More rows than the cap, so an answer of 100 shows the limit at work and not the end of the
  // table.
  log_rows(120, kPersonal);
  EXPECT_EQ(history({{"org_id", kPersonal}}).size(), 10u);
  EXPECT_EQ(history({{"org_id", kPersonal}, {"limit", nullptr}}).size(), 10u);
  Json one = history({{"org_id", kPersonal}, {"limit", 0}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]["id"], "org-1-119");  // the newest
  EXPECT_EQ(history({{"org_id", kPersonal}, {"limit", 500}}).size(), 100u);
  // A negative limit fails while the arguments are read, unlike 0, which is clamped. rfind with
  // position 0 tests for a prefix.
  EXPECT_EQ(error("sync_history", {{"org_id", kPersonal}, {"limit", -1}}).rfind("invalid args `args`", 0), 0u);
}

TEST_F(SyncHistoryTest, RowsWithoutASpaceBelongToThePersonalSpaceOnly) {
  log_rows(2, kPersonal);
  log_rows(1, nullptr, "export");
  log_rows(1, kTeam);
  run("UPDATE sync_log SET report_json = 'not json' WHERE id = 'none-0'", {});
  // The members are stored out of order on purpose: the answer below has them sorted at both
  // levels, a before z and b before y.
  run("UPDATE sync_log SET report_json = '{\"z\":1,\"a\":{\"y\":2,\"b\":3}}' WHERE id = 'org-1-1'", {});

  Json mine = history({{"org_id", kPersonal}});
  // Two personal rows and the one without a space. none-0 and org-1-0 share the time 10:00, and
  // the expected order puts none-0 first.
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(dump_compact(mine[0]),
            R"({"id":"org-1-1","kind":"sync","path":null,"peer_machine":null,"created_at":"2026-02-01T10:01:00.000Z",)"
            R"("report":{"a":{"b":3,"y":2},"z":1}})");
  EXPECT_EQ(mine[1]["id"], "none-0");
  // A report that does not parse becomes null; its row stays in the list.
  EXPECT_TRUE(mine[1]["report"].is_null());
  EXPECT_EQ(mine[2]["id"], "org-1-0");

  Json team = history({{"org_id", kTeam}});
  ASSERT_EQ(team.size(), 1u);
  EXPECT_EQ(team[0]["id"], std::string(kTeam) + "-0");
}

TEST_F(SyncHistoryTest, SpacesThatAreNotTheirsAreRefused) {
  EXPECT_EQ(error("sync_history", {{"org_id", "someone-else"}}), "This space is not one of yours.");
  // `since` is given here, so the refusal is about the space and not about a missing field.
  EXPECT_EQ(error("sync_news", {{"org_id", "someone-else"}, {"since", ""}}), "This space is not one of yours.");
  EXPECT_EQ(error("sync_news", {{"org_id", kPersonal}}).find("missing field `since`") != std::string::npos, true);
  // Clearing the context's org signs the person out, so this has to be the last step of the test.
  ASSERT_TRUE(call("git_sync_set_context", Json{{"org_id", nullptr}}).ok);
  EXPECT_EQ(error("sync_history", {{"org_id", kPersonal}}), "No one is signed in");
}

TEST_F(SyncHistoryTest, NewsSinceALaterTimeIsEmpty) {
  log_sync("s1", "2026-02-01T10:00:00.000Z",
           {{"rows", Json::array({Json{{"kind", "A"}, {"group", "files"}, {"table", "kb_documents"}, {"id", "d"},
                                       {"title", "Pump"}, {"noun", "document"}, {"detail", ""}, {"by", "Ann"}}})}});
  // The unknown member `extra` does not make the call fail. With nothing to tell, both members are
  // still present and empty.
  Json news = ok("sync_news", {{"org_id", kPersonal}, {"since", "2026-03-01T00:00:00.000Z"}, {"extra", 1}});
  EXPECT_EQ(dump_compact(news), R"({"rows":[],"knowledge_by":{}})");
}

// Builds a row that reads well unless the caller spoils it. A null `by` leaves the member out, and
// the title repeats the id so a kept row is easy to recognise.
Json change(const std::string& kind, const std::string& table, const std::string& id, const Json& by) {
  Json row = {{"kind", kind}, {"group", "knowledge"}, {"table", table}, {"id", id},
              {"title", id},  {"noun", "node"},       {"detail", ""},   {"machine", "m-2"}};
  if (!by.is_null()) row["by"] = by;
  return row;
}

TEST_F(SyncHistoryTest, NewsKeepsWhatNamesItsMakerAndAddsUpTheCounts) {
  Json bad_count = change("A", "kb_documents", "d-bad", "Ann");
  bad_count["findings_added"] = -1;
  Json bad_findings = change("A", "investigations", "c-bad", "Ann");
  bad_findings["findings_by"] = {{"Ann", "two"}};
  Json case_row = change("M", "investigations", "c-1", "Bo");
  case_row["findings_added"] = 2;
  case_row["findings_by"] = {{"Bo", 2}};
  // Only n-1 gets through: n-2 is a changed node and not an added one, n-3 names no maker, s is in
  // spine_slots, and the count of -1 makes d-bad unreadable.
  log_sync("old", "2026-02-01T10:00:00.000Z",
           {{"rows", Json::array({change("A", "kb_nodes", "n-1", "Ann"), change("M", "kb_nodes", "n-2", "Ann"),
                                  change("A", "kb_nodes", "n-3", nullptr), change("A", "spine_slots", "s", "Ann"),
                                  bad_count})}});
  // c-1 is kept although its kind is M, while the text "two" as a count drops c-bad. n-4 matches
  // n-1 in kind and table but is left out; its report, unlike the old one, carries knowledge_by.
  log_sync("new", "2026-02-02T10:00:00.000Z",
           {{"rows", Json::array({case_row, bad_findings, change("A", "kb_nodes", "n-4", "Bo")})},
            {"knowledge_by", {{"Bo", 3}, {"Ann", 1.5}}}});
  log_sync("more", "2026-02-02T11:00:00.000Z", {{"rows", Json::array()}, {"knowledge_by", {{"Bo", 4}}}});
  // Later than `since`, but logged with the kind "import", so neither this row nor Cy shows up in
  // the news.
  log_sync("bundle", "2026-02-03T10:00:00.000Z", {{"rows", Json::array({change("A", "kb_documents", "d-2", "Cy")})}},
           "import");
  log_sync("early", "2026-01-01T10:00:00.000Z", {{"rows", Json::array({change("A", "kb_documents", "d-0", "Cy")})}});

  // As plain text the bare date sorts before the day's full timestamps, so the row of
  // 2026-02-01T10:00 is included and the January one is not.
  Json news = ok("sync_news", {{"org_id", kPersonal}, {"since", "2026-02-01"}});
  ASSERT_EQ(news["rows"].size(), 2u) << news;
  EXPECT_EQ(dump_compact(news["rows"][0]),
            R"({"kind":"M","group":"knowledge","table":"investigations","id":"c-1","title":"c-1","noun":"node",)"
            R"("detail":"","machine":"m-2","by":"Bo","findings_added":2,"findings_by":{"Bo":2}})");
  EXPECT_EQ(news["rows"][1]["id"], "n-1");
  // Counts add up over the reports: Bo has 3 + 4 = 7. Ann's 1.5 is not a whole count and adds 0,
  // yet her name stays.
  EXPECT_EQ(dump_compact(news["knowledge_by"]), R"({"Ann":0,"Bo":7})");
}

TEST(ChangeRowReadingTest, RequiredTextsAndCountsThatAreNotNegative) {
  // Has the seven required texts and one unknown member, `other`, which reading ignores and
  // writing does not bring back.
  const Json whole = {{"kind", "A"}, {"group", "g"}, {"table", "t"}, {"id", "i"}, {"title", "T"},
                      {"noun", "n"}, {"detail", ""}, {"other", {1, 2}}};
  auto row = sync::read_change_row(whole);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->machine, std::nullopt);
  EXPECT_EQ(row->by, std::nullopt);
  EXPECT_EQ(row->findings_added, 0u);
  // An absent machine is written as null, while an absent maker and zero findings are left out.
  EXPECT_EQ(dump_compact(sync::change_row_json(*row)),
            R"({"kind":"A","group":"g","table":"t","id":"i","title":"T","noun":"n","detail":"","machine":null})");

  struct Case {
    const char* member;
    Json value;
    bool reads;
  };
  // Each case replaces one member of the good row. Null is fine for machine but not for
  // findings_added, and 1.0 is refused because a count has to be an integer in the JSON, not
  // merely a whole value.
  const Case cases[] = {
      {"machine", nullptr, true},           {"by", "Ann", true},
      {"machine", 3, false},                {"findings_added", Json::parse("7"), true},
      {"findings_added", -1, false},        {"findings_added", 1.0, false},
      {"findings_added", nullptr, false},   {"findings_by", Json::parse(R"({"a":1})"), true},
      {"findings_by", {{"a", -1}}, false},  {"findings_by", Json::array(), false},
      {"title", nullptr, false},            {"detail", 0, false},
  };
  for (const auto& c : cases) {
    Json value = whole;
    value[c.member] = c.value;
    EXPECT_EQ(sync::read_change_row(value).has_value(), c.reads) << c.member << " " << c.value;
  }
  Json missing = whole;
  missing.erase("noun");
  EXPECT_FALSE(sync::read_change_row(missing));
  EXPECT_FALSE(sync::read_change_row(Json::array()));
}

}  // namespace
}  // namespace zelt
