// Leaving a team space, as the person does it from this computer: refused
// with one sentence and no change while the team would suffer or could not be
// told; through the team's repository, which must hold the leave before the
// space's data comes off; recorded here only when the host keeps the people
// or the space still syncs through a shared folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "git_sync/space_sync/https_only.h"
#include "support/http_server.h"
#include "sync/space/sync_lock.h"
#include "team/leave/leave_refusal.h"
#include "team/leave/leave_fixture.h"
#include "team/membership_event.h"
#include "team/tick/leave_phase.h"

namespace zelt::team {
namespace {

using namespace testing_leave;

// What a refusal must leave as it was: the rows, the files and the repository.
struct Snapshot {
  // Ends in +space or -space, so a space row that disappears shows up even when the member rows
  // stay the same.
  std::string rows;
  // Paths relative to the space's directory. Names are compared, not contents.
  std::vector<std::string> files;
  std::string refs;
  // The defaulted comparison takes in every field, so a field added to the struct is compared
  // without further work.
  bool operator==(const Snapshot&) const = default;
};

// Reads all three places afresh on each call. A test calls it once after arranging its case and
// once after the leave, and compares the two results.
Snapshot snapshot(TeamComputer& c, const TeamRepository& repository) {
  Snapshot s;
  // In SQLite, joining NULL with || makes the whole expression NULL, and group_concat skips NULL.
  // Without the ifnull, an active member, whose left_at is empty, would vanish from the text and a
  // change to that row would go unnoticed.
  s.rows = c.text(std::string("SELECT group_concat(user_id || role || status || updated_at || ifnull(left_at, '-'), "
                              "';') FROM space_members WHERE space_id = '") +
                  kTeam + "'")
               .value_or("") +
           (c.has_space_row() ? "+space" : "-space");
  // With an error code, a missing directory gives the end iterator instead of an exception, so a
  // space without its folder yields an empty list.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(c.space().dir, ec); it != fs::recursive_directory_iterator();
       ++it)
    s.files.push_back(fs::relative(it->path(), c.space().dir).string());
  // Directory iteration has no fixed order. Unsorted, two snapshots of the same tree could differ.
  std::sort(s.files.begin(), s.files.end());
  // Lists each reference with the object it points to, so a push that moves, adds or deletes a
  // branch changes this text.
  s.refs = testing::run_git(repository.bare, {"for-each-ref"});
  return s;
}

// Dumping a JSON string would put quotes around it, so a refusal is unwrapped to its bare
// sentence. An answer of another kind is dumped, which lets a failed check still print something
// readable.
std::string answer_text(const Answer& a) { return a.value.is_string() ? a.value.get<std::string>() : a.value.dump(); }

// Each fetch asks for the repository's references once.
std::size_t fetches(const TeamRepository& repository) {
  // Git over HTTP opens a fetch with info/refs?service=git-upload-pack. The POST that follows has
  // no "service=" in its target, and a push asks for git-receive-pack, so neither adds to the
  // count. The comparison adds 0 or 1 for each request.
  std::size_t n = 0;
  for (const auto& r : repository.server.requests()) n += r.target.find("service=git-upload-pack") != std::string::npos;
  return n;
}

// Each case starts from a connected computer that could leave, spoils one condition and expects
// that condition's sentence. Rows, file names, references, sync log and request count must then
// all be as they were before the leave.
TEST(SpaceLeaveTest, EveryRefusalIsOneSentenceAndChangesNothing) {
  struct Case {
    std::string name;
    // Runs after the computer is connected, so it can take away or edit what connecting set up,
    // such as git.json.
    std::function<void(TeamComputer&)> arrange;
    std::string space;
    std::string error;
    bool error_begins = false;  // SQLite's own message goes on after it
  };
  const std::vector<Case> cases = {
      {"nobody signed in", [](TeamComputer& c) { sync::set_context_org(*c.t, std::nullopt); }, kTeam,
       "No one is signed in"},
      {"not one of yours", [](TeamComputer&) {}, "5d1e7a40-3b2c-4d8e-9f10-00000000ffff",
       "This space is not one of yours."},
      {"the personal space", [](TeamComputer&) {}, kLeaver, "Your personal space is yours: there is nothing to leave."},
      {"no git.json", [](TeamComputer& c) { fs::remove(c.space().dir / git_sync::kGitConfigFile); }, kTeam,
       "This computer is not connected to Bench team's repository, so the team would not hear that you left. "
       "Connect it in the sync card first, then leave."},
      {"the only member, as owner",
       [](TeamComputer& c) {
         // Here the teammate's row is gone altogether, while the next case keeps it as removed.
         // Both leave one active member, and the role of that member picks the sentence.
         c.sql(std::string("DELETE FROM space_members WHERE user_id = 'org-2';"));
         c.member_row(kLeaver, "owner");
       },
       kTeam, "You are the only member of Bench team. Invite someone and make them an owner first, then leave."},
      {"the only member, as member",
       [](TeamComputer& c) { c.sql(std::string("UPDATE space_members SET status = 'removed' WHERE user_id = 'org-2';")); },
       kTeam, "You are the last one in Bench team, so there is no team to leave. Its data stays on this computer."},
      {"the only owner",
       [](TeamComputer& c) {
         // The roles are swapped, not the number of members: two people are still active, so the
         // only-member check passes and the owner check has to refuse.
         c.member_row(kLeaver, "owner");
         c.member_row(kTeammate, "member");
       },
       kTeam, "You are the only owner of Bench team. Make someone else an owner first, then leave."},
      {"manuals not included in the sync",
       [](TeamComputer& c) {
         auto config = *c.config();
         config.include.documents = false;
         git_sync::save_git_config(c.space().dir, config);
       },
       kTeam,
       "This computer does not send manuals to Bench team (Settings, Sync), so a manual added here would be lost. "
       "Turn manuals on there, let it sync, then leave."},
      {"a leave already under way",
       [](TeamComputer& c) { write_leaving_marker(c.marker(), LeavingMarker{"2026-02-27T08:00:00.000Z", kLeaver}); },
       kTeam, "Your leave of Bench team is already under way on this computer."},
      {"a marker without its person",
       [](TeamComputer& c) { write_leaving_marker(c.marker(), LeavingMarker{"2026-02-27T08:00:00.000Z", std::nullopt}); },
       kTeam, "Your leave of Bench team is already under way on this computer."},
      {"another account's leave still pending",
       [](TeamComputer& c) { write_leaving_marker(c.marker(), LeavingMarker{"2026-02-27T08:00:00.000Z", "user-9"}); },
       kTeam,
       "Another account's leave of Bench team on this computer is not settled yet. Try again in a few minutes."},
      // A failed read of the host's list must not send a host-managed space
      // down the repository's path.
      {"the host's list unreadable",
       [](TeamComputer& c) { c.sql("ALTER TABLE organizations DROP COLUMN host_members_at;"); }, kTeam,
       "Database error: no such column: host_members_at", true},
      {"the sync lock held for the whole wait",
       [](TeamComputer& c) {
         // Cuts the leave's wait for the lock to two seconds. This alone refuses nothing: the loop
         // below takes the lock for this case.
         c.t->state<sync::SyncLockWait>().limit = std::chrono::seconds(2);
         c.t.clock->advance_on_wait(true);
       },
       kTeam, "A sync is running. Leave again in a moment."},
  };
  // A new repository and a new computer for each case, so that one case's damage, such as the
  // dropped column, cannot reach the next.
  for (const auto& c : cases) {
    TeamRepository repository;
    TeamComputer leaver(kLeaver);
    leaver.connect(repository.url());
    c.arrange(leaver);
    // Declared after the computer, so it is destroyed first and the lock is released while the
    // computer still exists. The case is found by its name, so a new name must be given in both
    // places.
    std::optional<sync::SyncLockGuard> held;
    if (c.name == "the sync lock held for the whole wait") held.emplace(sync::try_begin_sync(*leaver.t));
    // Taken after the case is arranged. Otherwise the rows and files that the case itself changed
    // would count as changes made by the leave.
    const auto before = snapshot(leaver, repository);

    const auto answer = leaver.leave(c.space);
    EXPECT_FALSE(answer.ok) << c.name;
    const auto text = answer_text(answer);
    // For an error that only begins with the expected text, the answer is cut to that length
    // first. The other cases must match to the last character.
    EXPECT_EQ(c.error_begins ? text.substr(0, c.error.size()) : text, c.error) << c.name;
    EXPECT_EQ(snapshot(leaver, repository), before) << c.name;
    EXPECT_EQ(leaver.sync_log_rows(), 0) << c.name;
    // No request at all, not even a fetch: these refusals are decided from what this computer
    // holds.
    EXPECT_EQ(repository.server.requests().size(), 0u) << c.name;
    // Taking the lock throws while someone holds it, so success shows that the refused leave let
    // go of it. The check is skipped when the test holds the lock itself. The guard returned here
    // is a temporary and frees the lock at once.
    if (!held) {
      EXPECT_NO_THROW(sync::try_begin_sync(*leaver.t)) << c.name << ": the lock was kept";
    }
  }
}

// Calls leave_refusal directly on the database, with no lock, sync or repository, so that the
// member rows alone decide. Several cases meet more than one condition, and the sentence expected
// shows which check comes first.
TEST(SpaceLeaveTest, TheRefusalsAreDecidedInTheirOrder) {
  struct Case {
    std::string name;
    std::string rows;  // the space_members rows of the space
    // None when the person may leave.
    std::optional<std::string> refusal;
  };
  const auto row = [](const std::string& user, const std::string& role, const std::string& status) {
    return fmt::format("INSERT INTO space_members (space_id, user_id, role, status) VALUES ('{}', '{}', '{}', '{}');",
                       kTeam, user, role, status);
  };
  // A lone owner is both the only member and the only owner, and must hear the only-member
  // sentence, so the member count is checked before the owners. In "the only owner", org-3 is an
  // owner but removed: two members are active, one of them an owner, so the removed owner does not
  // help.
  const std::vector<Case> cases = {
      {"not a member", row("org-2", "owner", "active"), "You are not a member of Bench team."},
      {"no longer in", row("org-1", "member", "removed") + row("org-2", "owner", "active"),
       "You are no longer in Bench team."},
      {"the only member, as owner", row("org-1", "owner", "active") + row("org-2", "member", "removed"),
       "You are the only member of Bench team. Invite someone and make them an owner first, then leave."},
      {"the last one", row("org-1", "member", "active"),
       "You are the last one in Bench team, so there is no team to leave. Its data stays on this computer."},
      {"the only owner", row("org-1", "owner", "active") + row("org-2", "member", "active") +
                             row("org-3", "owner", "removed"),
       "You are the only owner of Bench team. Make someone else an owner first, then leave."},
      {"an owner among owners", row("org-1", "owner", "active") + row("org-2", "owner", "active"), std::nullopt},
      {"a member", row("org-1", "member", "active") + row("org-2", "owner", "active"), std::nullopt},
  };
  for (const auto& c : cases) {
    TeamComputer leaver(kLeaver);
    // Clears the fixture's members first, so the case's rows are the whole membership.
    leaver.sql(std::string("DELETE FROM space_members;") + c.rows);
    const auto refusal = db::with_database(leaver.t->database(),
                                           [&](db::Connection& conn) { return leave_refusal(conn, kTeam, kLeaver); });
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

// The plain path from start to end: the repository holds the leave, the marker and the space's
// folder are gone here, and the teammate learns of it through a sync of their own.
TEST(SpaceLeaveTest, ALeaveThroughTheRepositoryReachesTheTeammateAndTakesTheDataOff) {
  TwoComputers team;
  const auto answer = team.leaver.leave();
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  // Comparing the dumped text fixes the whole answer, so an extra, missing or renamed key fails as
  // well as a wrong value.
  EXPECT_EQ(answer.value.dump(), Json({{"space_id", kTeam},
                                       {"name", kTeamName},
                                       {"warnings", Json::array()},
                                       {"shared_computer", false},
                                       {"confirmed", true}})
                                     .dump());
  // Reads as role, then status. The role survives the leave and only the status turns.
  EXPECT_EQ(team.repository.member_status(kLeaver), "member|removed");
  EXPECT_FALSE(team.leaver.has_marker());
  EXPECT_FALSE(fs::exists(team.leaver.space().dir));
  // The person's member row outlives the space's data and keeps the leave on record.
  EXPECT_EQ(team.leaver.member(kLeaver), "member|removed");

  team.teammate.sync();
  EXPECT_EQ(team.teammate.member(kLeaver), "member|removed");
  // The removed row is still there, yet a second leave is told that the space is not theirs, not
  // that they are no longer in it: with the space gone, that check answers first.
  EXPECT_EQ(team.leaver.leave().value, "This space is not one of yours.");
}

TEST(SpaceLeaveTest, TheAnswerCarriesTheWarningsOfTheLeavesImports) {
  TwoComputers team;
  testing::GitClone other(team.repository.bare.string(), team.repository.tmp / "other");
  // The name is a number where text belongs. The commit reaches the repository before the leave,
  // so a sync made by the leave imports it. The import warns and goes on, and the leave still
  // succeeds.
  other.commit({{"name.json", "{\"name\": 3}"}});
  other.push();
  const auto answer = team.leaver.leave();
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  // Comparing the whole array also demands that the warning comes exactly once.
  EXPECT_EQ(answer.value["warnings"], Json::array({"The space's name file is not one Zelt wrote"}));
  EXPECT_TRUE(answer.value["confirmed"].get<bool>());
}

// Covers the state between sent and confirmed: the answer is ok but not confirmed, the row says
// removed, and the marker and git.json stay until a later pass settles the leave.
TEST(SpaceLeaveTest, ALeaveTheRepositoryCouldNotConfirmStaysPendingForTheTick) {
  TwoComputers team;
  // The repository goes away after taking the push, so the leave is sent but the check that
  // follows cannot read it back.
  team.repository.vanish_after_leave_pushed();
  const auto answer = team.leaver.leave();
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_FALSE(answer.value["confirmed"].get<bool>());
  ASSERT_EQ(answer.value["warnings"].size(), 1u);
  // Start and end are checked apart because the text between the brackets is the cause of the
  // failure, whose wording this test leaves open.
  EXPECT_TRUE(answer.value["warnings"][0].get<std::string>().starts_with(
      "Your leave was sent, but Zelt could not confirm that Bench team's repository has it ("));
  EXPECT_TRUE(answer.value["warnings"][0].get<std::string>().ends_with(
      "). Zelt checks again when it can reach the repository, then finishes the leave or puts you back in Bench "
      "team."));
  ASSERT_TRUE(team.leaver.has_marker());
  const auto marker = read_leaving_marker(team.leaver.marker());
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->person, kLeaver);
  // The marker and the row carry the same time, so the pending leave can be matched to the row it
  // belongs to.
  EXPECT_EQ(team.leaver.left_at(kLeaver), marker->at);
  EXPECT_EQ(team.leaver.member(kLeaver), "member|removed");
  // The connection must outlast the leave while it is pending: without it, the later check would
  // have no repository to ask.
  EXPECT_TRUE(fs::exists(team.leaver.space().dir / git_sync::kGitConfigFile));

  team.repository.bring_back();
  // Stands in for the tick. With the repository back and holding the leave, this one call finishes
  // it: one event is sent and the folder goes.
  settle_pending_leaves(*team.leaver.t, team.leaver.t.data_dir, kLeaver, team.leaver.t.clock->monotonic_now());
  const auto left = team.leaver.t.events->events_named(kSpaceLeftEvent);
  ASSERT_EQ(left.size(), 1u);
  // The event carries the time of the leave, not the time at which it was settled.
  EXPECT_EQ(left[0].payload["at"], marker->at);
  EXPECT_FALSE(fs::exists(team.leaver.space().dir));
}

TEST(SpaceLeaveTest, ALeaveTheRepositoryDoesNotHoldIsUndoneWithTheRoleRule) {
  struct Case {
    std::string file_role;
    std::string row_after;
  };
  // The member file may give back owner or member; any other word leaves the
  // role the person had.
  const std::vector<Case> cases = {{"owner", "owner|active"}, {"member", "member|active"}, {"reader", "member|active"}};
  for (const auto& c : cases) {
    TwoComputers team;
    // Says that the leaver is still active. It is committed after the leave's push, so the
    // confirming read finds this file instead of the leave.
    sync::MemberFile still_in{kLeaver, "Name org-1", c.file_role, "active", "2026-01-01T00:00:00.000Z",
                              "2026-03-02T00:00:00.000Z", std::nullopt, std::nullopt};
    team.repository.after_leave_pushed_commit(std::string("members/") + kLeaver + ".json",
                                              sync::write_member_json(still_in));
    const auto answer = team.leaver.leave();
    EXPECT_FALSE(answer.ok) << c.file_role;
    EXPECT_EQ(answer.value,
              "The leave did not reach Bench team, so you are still in it (the team's repository does not hold it). "
              "Try again when this computer can reach the team's repository.")
        << c.file_role;
    // The row was a member before the leave. A file saying "owner" makes it owner|active, while
    // "reader" is not taken over and gives member|active.
    EXPECT_EQ(team.leaver.member(kLeaver), c.row_after) << c.file_role;
    // An undone leave must not keep its time, or an active member would carry a date of leaving.
    EXPECT_EQ(team.leaver.left_at(kLeaver), std::nullopt) << c.file_role;
    EXPECT_FALSE(team.leaver.has_marker()) << c.file_role;
    EXPECT_TRUE(team.leaver.has_space_row()) << c.file_role;
    EXPECT_TRUE(fs::exists(team.leaver.space().dir / git_sync::kGitConfigFile)) << c.file_role;
    EXPECT_NO_THROW(sync::try_begin_sync(*team.leaver.t)) << c.file_role << ": the lock was kept";
  }
}

TEST(SpaceLeaveTest, OfTwoOwnersLeavingAtOnceTheOneWhoseFetchShowsNoOtherOwnerStays) {
  TwoComputers team;
  // Makes the leaver a second owner, then syncs both computers so that the role is in the
  // repository before the leave. With one owner, the leave would be refused at the start and the
  // race never reached.
  team.leaver.member_row(kLeaver, "owner");
  team.leaver.sql("UPDATE space_members SET updated_at = '2026-02-01T00:00:00.000Z' WHERE user_id = 'org-1';");
  team.leaver.sync();
  team.teammate.sync();
  // The other owner's own leave, which lands just after the leaver's push. Both would then be gone
  // and the team left without an owner.
  sync::MemberFile gone{kTeammate, "Name org-2", "owner", "removed", "2026-01-01T00:00:00.000Z",
                        "2026-03-02T00:00:00.000Z", std::nullopt, "2026-03-02T00:00:00.000Z"};
  team.repository.after_leave_pushed_commit(std::string("members/") + kTeammate + ".json",
                                            sync::write_member_json(gone));

  const auto answer = team.leaver.leave();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value,
            "Another owner of Bench team left at the same moment, so you stay in it, as its owner. Make someone else "
            "an owner, then leave.");
  // The leave had already been written and sent, so this shows it taken back with the owner role
  // intact.
  EXPECT_EQ(team.leaver.member(kLeaver), "owner|active");
  EXPECT_FALSE(team.leaver.has_marker());
  EXPECT_TRUE(team.leaver.has_space_row());
}

TEST(SpaceLeaveTest, ASpaceThatChangesAgainWhileItSyncsIsNotLeft) {
  TwoComputers team;
  // Gives the leave's first sync something to send, so its push meets the refusals set up below.
  // The stamp is later than the one in the stale file, so that file counts as the older word.
  team.leaver.sql("UPDATE space_members SET display_name = 'Renamed', updated_at = '2026-02-01T00:00:00.000Z' "
                  "WHERE user_id = 'org-1';");
  // Another computer's commit with an older word on the leaver comes first to
  // every other push, and follows each accepted one; the leaver's next export
  // answers it. The sync takes in what it merged on the way, so the leave is
  // sent, but the commit that follows it writes the older word over it: the
  // repository never holds the leave, and it is undone.
  sync::MemberFile stale{kLeaver, "Old name", "member", "active", "2026-01-01T00:00:00.000Z",
                         "2025-12-01T00:00:00.000Z", std::nullopt, std::nullopt};
  team.repository.refuse_every_other_push_after_commit(std::string("members/") + kLeaver + ".json",
                                                       sync::write_member_json(stale));
  team.repository.after_each_push_commit(std::string("members/") + kLeaver + ".json", sync::write_member_json(stale));
  const auto answer = team.leaver.leave();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value,
            "The leave did not reach Bench team, so you are still in it (the team's repository does not hold it). Try "
            "again when this computer can reach the team's repository.");
  EXPECT_EQ(team.leaver.member(kLeaver), "member|active");
  EXPECT_FALSE(team.leaver.has_marker());
  EXPECT_EQ(team.leaver.sync_log_rows(), 1 + 2);  // the fixture's sync and the leave's two
}

TEST(SpaceLeaveTest, ChangesThatDidNotReachTheTeamStopTheLeave) {
  TwoComputers team;
  // A change not yet sent. The leave has to get it to the team first, and the refused push stops
  // it there.
  team.leaver.sql("UPDATE space_members SET display_name = 'Renamed', updated_at = '2026-02-01T00:00:00.000Z' "
                  "WHERE user_id = 'org-1';");
  testing::refuse_pushes(team.repository.bare, "closed for the night");
  const auto answer = team.leaver.leave();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value,
            "Nothing changed: this computer's latest changes to Bench team did not reach the team. Leave once they "
            "have (the sync card says when).");
  EXPECT_EQ(team.leaver.member(kLeaver), "member|active");
  // No marker and an unchanged row: the leave stopped before anything was recorded.
  EXPECT_FALSE(team.leaver.has_marker());
}

TEST(SpaceLeaveTest, AHostManagedSpaceIsLeftHereWhileThePersonStaysInTheHostsProject) {
  TwoComputers team;
  // The host's list was stored: the host decides who is in, not the count here.
  team.leaver.sql(std::string("UPDATE organizations SET host_members_at = '2026-02-28T00:00:00.000Z' WHERE id = '") +
                  kTeam + "'; DELETE FROM space_members WHERE user_id = 'org-2';");
  // The fetches of one sync, to compare the leave with.
  auto fetches_before = fetches(team.repository);
  team.leaver.sync();
  // Measured instead of written as a number, so the test holds if a sync comes to need more or
  // fewer fetches.
  const auto one_sync = fetches(team.repository) - fetches_before;
  fetches_before = fetches(team.repository);
  const auto answer = team.leaver.leave();
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_EQ(answer.value["warnings"],
            Json::array({"You are still in the project on the team's git host. To leave Bench team for good, ask your "
                         "administrator to remove you there."}));
  // Confirmed although the person is still in the host's project: the leave concerns this computer
  // alone, so there is nothing to wait for from the repository.
  EXPECT_TRUE(answer.value["confirmed"].get<bool>());
  EXPECT_FALSE(answer.value["shared_computer"].get<bool>());
  EXPECT_EQ(fetches(team.repository), fetches_before + one_sync);  // the first sync's, none after the mark
  EXPECT_FALSE(team.leaver.has_marker());
  EXPECT_FALSE(fs::exists(team.leaver.space().dir));
  EXPECT_EQ(team.leaver.member(kLeaver), "member|removed");
}

TEST(SpaceLeaveTest, ASharedFolderSpaceIsLeftHereWithoutAnySync) {
  TeamComputer leaver(kLeaver);
  // A folder path in place of a URL is what makes this a shared-folder space.
  leaver.connect("/srv/shared/bench-team");
  // No member-count check either: the leaver is the last one.
  leaver.sql("DELETE FROM space_members WHERE user_id = 'org-2';");
  const auto answer = leaver.leave();
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_EQ(answer.value["warnings"],
            Json::array({"Bench team synced through a shared folder, which Zelt no longer supports, so nothing could "
                         "be sent first: anything changed here since the last sync stays only here. The others were "
                         "not told."}));
  // Unlike a leave pending in the repository, this one is final: nobody can confirm it, and the
  // data comes off at once.
  EXPECT_FALSE(answer.value["confirmed"].get<bool>());
  EXPECT_EQ(leaver.member(kLeaver), "member|removed");
  EXPECT_TRUE(leaver.left_at(kLeaver).has_value());
  EXPECT_EQ(leaver.sync_log_rows(), 0);
  EXPECT_FALSE(fs::exists(leaver.space().dir));
  EXPECT_EQ(answer_text(leaver.leave()), "This space is not one of yours.");
}

TEST(SpaceLeaveTest, AnotherAccountStillInTheSpaceKeepsItsDataAndOnlyTheLeaversChatsMove) {
  TwoComputers team;
  // user-2 is another account of this computer (the seed's).
  team.leaver.member_row("user-2", "member");
  team.leaver.sql(std::string("INSERT INTO chat_sessions (id, user_id, org_id, space_id) VALUES "
                              "('own-chat', 'user-1', 'org-1', '") +
                  kTeam + "'), ('their-chat', 'user-2', '" + kTeam + "', '" + kTeam + "');");
  const auto answer = team.leaver.leave();
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_TRUE(answer.value["shared_computer"].get<bool>());
  EXPECT_TRUE(answer.value["confirmed"].get<bool>());
  EXPECT_TRUE(team.leaver.has_space_row());
  // The personal space has the person's own id, so the chat moves there. The other account's chat
  // stays in the team space.
  EXPECT_EQ(team.leaver.text("SELECT space_id FROM chat_sessions WHERE id = 'own-chat'"), kLeaver);
  EXPECT_EQ(team.leaver.text("SELECT space_id FROM chat_sessions WHERE id = 'their-chat'"), kTeam);
}

TEST(SpaceLeaveTest, APlainHttpRemoteIsNeverSentTheTokenAndNothingChanges) {
  testing::TestHttpServer plain;
  TeamComputer leaver(kLeaver);
  const auto remote = plain.url("/team.git");
  leaver.connect(remote);
  // The expected reason is taken from the check itself, so a new wording there does not break this
  // test.
  std::string https_only;
  try {
    git_sync::require_https_remote(remote);
  } catch (const AppError& e) {
    https_only = e.display();
  }
  // Stays empty if the check accepts the address, and the comparison below would then prove
  // nothing.
  ASSERT_FALSE(https_only.empty());
  const auto answer = leaver.leave();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, fmt::format("Nothing changed: Zelt could not sync Bench team first ({}).", https_only));
  // The server saw no request, so the token cannot have been sent: the address is turned down
  // before any connection is made.
  EXPECT_TRUE(plain.requests().empty());
  EXPECT_EQ(leaver.member(kLeaver), "member|active");
  EXPECT_FALSE(leaver.has_marker());
}

}  // namespace
}  // namespace zelt::team
