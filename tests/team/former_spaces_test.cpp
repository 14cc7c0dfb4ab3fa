/*
 * Checks which spaces the "space_former" command lists and how it flags them. Each case starts
 * from a fixture with the traces of Team A cleared away, adds back one kind of trace, and compares
 * the flattened answer with the expected rows. Because a start with nothing added lists nothing,
 * whatever a case lists is due to what it arranged. A second test calls the command on the fixture
 * before any emptying and pins the exact JSON text.
 */
#include "team/former_spaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "team/left_space_fixture.h"
#include "sync/purge/space_purge.h"

namespace zelt::team {
namespace {

using testing_left::kTeamA;
using testing_left::kTeamB;
using testing_left::LeftSpaceData;
using testing_left::put_file;

// Team A with nothing of it left here but what a case adds back.
struct EmptiedSpace : LeftSpaceData {
  // Rows go first, then the one chat by its id, then both folders. Each of these can by itself
  // keep the space listed, as the cases below show, so skipping one would make the "nothing left"
  // case fail.
  EmptiedSpace() {
    run([&](db::Connection& c) { sync::purge_space_rows(c, kTeamA, data); });
    sql("DELETE FROM chat_sessions WHERE id = 'own-chat';");
    fs::remove_all(sync_dir());
    fs::remove_all(workspace());
  }
  // "space_id|left|unconfirmed" of each listed space.
  std::vector<std::string> listed() {
    const Answer a = t.call("space_former");
    EXPECT_TRUE(a.ok) << a.value;
    std::vector<std::string> out;
    // A "-" stands for a false flag: "Team A|left|-" is a space with left true and unconfirmed
    // false.
    for (const auto& s : a.value)
      out.push_back(s["name"].get<std::string>() + "|" + (s["left"].get<bool>() ? "left" : "-") + "|" +
                    (s["unconfirmed"].get<bool>() ? "unconfirmed" : "-"));
    return out;
  }
};

TEST(FormerSpacesTest, ListsLeftSpacesWithDataStillHere) {
  using Listed = std::vector<std::string>;
  struct Case {
    std::string what;
    std::function<void(EmptiedSpace&)> arrange;
    Listed listed;
  };
  // Gives Team B a removed membership without a left_at, plus one node so that it has data to be
  // listed for. Its left flag therefore reads "-" in the case that uses it.
  const auto b_left = [](EmptiedSpace& f) {
    f.sql(std::string("INSERT INTO space_members (space_id, user_id, status) VALUES ('") + kTeamB +
          "', 'org-1', 'removed'); INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('nb', '" +
          kTeamB + "', 'fact', 'B', '');");
  };
  const std::vector<Case> cases = {
      {"nothing left", [](auto&) {}, {}},
      {"a node", [](auto& f) { f.add_team_a_rows(); }, {"Team A|left|-"}},
      {"a chat of the person",
       [](auto& f) {
         f.sql(std::string("INSERT INTO chat_sessions (id, user_id, org_id, space_id) VALUES ('c', 'user-1', 'org-1', "
                           "'") +
               kTeamA + "');");
       },
       {"Team A|left|-"}},
      {"only a recently deleted row",
       [](auto& f) {
         // No live row exists here, so the deleted record alone has to be enough to list the
         // space.
         f.sql(std::string("INSERT INTO deleted_records (table_name, record_id, org_id, row_json) VALUES ('kb_nodes', "
                           "'x', '") +
               kTeamA + "', '{}');");
       },
       {"Team A|left|-"}},
      {"the sync folder", [](auto& f) { fs::create_directories(f.sync_dir()); }, {"Team A|left|-"}},
      {"only an empty workspace folder", [](auto& f) { fs::create_directories(f.workspace()); }, {}},
      {"one file in the workspace folder", [](auto& f) { put_file(f.workspace() / "a.md", "a"); }, {"Team A|left|-"}},
      {"a pending leave",
       [](auto& f) {
         f.add_team_a_rows();
         // A marker one hour old hides the space although its rows are still here. At 72 hours, in
         // the next case, the space is listed again and flagged unconfirmed.
         f.leaving_marker(std::chrono::hours(1));
       },
       {}},
      {"a leave never confirmed for three days",
       [](auto& f) {
         f.add_team_a_rows();
         f.leaving_marker(std::chrono::hours(72));
       },
       {"Team A|left|unconfirmed"}},
      {"another account's marker",
       [](auto& f) {
         f.add_team_a_rows();
         // The marker is older than the 72 hours above, so if it counted for this account the row
         // would read "unconfirmed".
         f.leaving_marker(std::chrono::hours(80), "user-2");
       },
       {"Team A|left|-"}},
      {"another account still in it",
       [](auto& f) {
         f.add_team_a_rows();
         // The rows are the same as in the "a node" case; only the other active account keeps the
         // space off the list.
         f.other_account_active();
       },
       {}},
      {"a member row without left_at",
       [](auto& f) {
         f.add_team_a_rows();
         // The membership stays as it was apart from left_at, which shows that the left flag
         // follows that column and not the listing itself.
         f.sql("UPDATE space_members SET left_at = NULL;");
       },
       {"Team A|-|-"}},
      {"ordered by name",
       [&](auto& f) {
         f.add_team_a_rows();
         b_left(f);
         // Team B is added after Team A, so it can come first only through its new name.
         f.sql(std::string("UPDATE organizations SET name = 'Alpha' WHERE id = '") + kTeamB + "';");
       },
       {"Alpha|-|-", "Team A|left|-"}},
      {"no one signed in",
       [](auto& f) {
         f.add_team_a_rows();
         sync::set_context_org(*f.t, std::nullopt);
       },
       {}},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps rows, markers and folders of one case out of the next.
    EmptiedSpace f;
    c.arrange(f);
    EXPECT_EQ(f.listed(), c.listed) << c.what;
  }
}

TEST(FormerSpacesTest, KeysInTheirOrder) {
  LeftSpaceData f;
  const Answer a = f.t.call("space_former");
  ASSERT_TRUE(a.ok) << a.value;
  // Compared as text, so a change in the order of the keys fails here even when the values are the
  // same.
  EXPECT_EQ(dump_compact(a.value), std::string(R"([{"space_id":")") + kTeamA +
                                       R"(","name":"Team A","left":true,"left_at":"2026-01-05T00:00:00.000Z",)"
                                       R"("unconfirmed":false}])");
}

}  // namespace
}  // namespace zelt::team
