// Changing a connected space's repository with git_sync_update and forgetting
// it with git_sync_disconnect, as the sync card calls them: what git.json,
// the sync folder and the keychain hold afterwards, and how both wait for a
// running sync.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/files.h"
#include "core/utf8_text.h"
#include "git_sync/card/card_fixture.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/sync_markers.h"
#include "git_sync/sync_refusals.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {
namespace {

using testing::CardComputer;
using testing::card_git_config;
using testing::kCardGithubWeb;
using testing::kCardPerson;
using testing::kCardTeam;
using Keychain = std::map<std::string, std::string>;

// Two repositories on one GitLab server, one on another host, one on GitHub.
const std::string kOld = "https://127.0.0.1:9/group/old.git";
// Shares host and port with kOld, which is what lets a token kept under the old address follow the
// space here.
const std::string kNew = "https://127.0.0.1:9/group/new.git";
// Names the server and no repository, so a token under this key serves kOld and kNew alike.
const std::string kServerKey = "gitlab:https://127.0.0.1:9/";
// Has the path and port of kNew and differs in the host alone, so a token that stays behind does
// so because of the host.
const std::string kElsewhere = "https://127.0.0.2:9/group/new.git";
const std::string kGithubRepo = std::string(kCardGithubWeb) + "me/notes.git";
const std::string kGithubKey = kCardGithubWeb;  // the one GitHub sign-in

// What the old repository left in the sync folder.
void leave_old_repository(const std::filesystem::path& dir) {
  // Puts all five things that Left records in place, so that a missing one afterwards was removed
  // by the command under test.
  testing::write_file_making_folders(dir / "repo" / "manifest.json", "{}");
  write_marker(dir, kBaseCommitMarker, std::string(40, 'a'));
  write_marker(dir, kImportPendingMarker, std::string(40, 'a'));
  write_marker(dir, kNoBaseMarker, "");
  write_marker(dir, kWaitingMarker, "[]");
}

// The field order matters: what_is_left and the constants below fill it by position, and swapped
// bools would still compile. The defaulted comparison checks all five at once.
struct Left {
  bool repo;
  bool base_commit;
  bool import_pending;
  bool no_base;
  bool waiting;
  bool operator==(const Left&) const = default;
};
Left what_is_left(const std::filesystem::path& dir) {
  return {std::filesystem::exists(dir / "repo"), marker_exists(dir, kBaseCommitMarker),
          marker_exists(dir, kImportPendingMarker), marker_exists(dir, kNoBaseMarker),
          marker_exists(dir, kWaitingMarker)};
}
constexpr Left kAllLeft{true, true, true, true, true};
// After a change of repository or branch the clone, the base commit and the pending import are
// gone, while the no-base and waiting markers are still there. A disconnect, in contrast, clears
// all five.
constexpr Left kOldRepositoryGone{false, false, false, true, true};

// The configuration as the page sends it back: complete, including fields that the command must
// not take from it.
Json form(const GitConfig& config) { return git_config_to_json(config); }

TEST(RepositoryUpdateTest, TheCardsChanges) {
  // A case saves `old`, runs `before`, sends the edited configuration, then compares the reply,
  // the keychain, the sync folder and the refusal count. `has_token` is what the reply must say,
  // which can be false although a token is kept.
  struct Case {
    std::string name;
    GitConfig old;
    std::function<void(CardComputer&)> before;  // keychain and other spaces
    std::function<void(GitConfig&)> edit;       // the page's edit of the old configuration
    std::optional<std::string> token;
    Keychain keychain_after;  // the keychain before is whatever `before` stored
    bool has_token;
    Left left;
    std::function<void(const GitConfig&)> check;  // the saved configuration
  };
  // With token_rejected_at set, the reply says has_token false even though glpat-old is still in
  // the keychain.
  GitConfig marked = card_git_config(kOld);
  marked.token_rejected_at = "2026-04-30T10:00:00.000Z";
  marked.reset_by = "Other laptop";
  GitConfig github = card_git_config(kGithubRepo);
  github.host_kind = "github";
  github.token_rejected_at = "2026-04-30T10:00:00.000Z";
  // Kept under the repository's full address, the kind of entry that has to be moved or copied
  // when the address changes.
  const auto token_under_old = [](CardComputer& c) { c.keep(kOld, "glpat-old"); };

  const Case cases[] = {
      {"only the automatic switch", card_git_config(kOld), token_under_old, [](GitConfig& c) { c.auto_sync = false; },
       std::nullopt, {{kOld, "glpat-old"}}, true, kAllLeft,
       [](const GitConfig& c) { EXPECT_FALSE(c.auto_sync); }},
      {"a new branch on the same repository", marked, token_under_old, [](GitConfig& c) { c.branch = "dev"; },
       std::nullopt, {{kOld, "glpat-old"}}, false, kOldRepositoryGone,
       [](const GitConfig& c) {
         // A new branch clears reset_by but not the refusal, because the token that was refused is
         // still the one in use.
         EXPECT_EQ(c.branch, "dev");
         EXPECT_FALSE(c.reset_by);
         EXPECT_EQ(c.token_rejected_at, "2026-04-30T10:00:00.000Z");
       }},
      {"a blank branch keeps the old one", card_git_config(kOld), token_under_old,
       [](GitConfig& c) { c.branch = " \t"; }, std::nullopt, {{kOld, "glpat-old"}}, true, kAllLeft,
       [](const GitConfig& c) { EXPECT_EQ(c.branch, "main"); }},
      {"a branch with spaces around it is kept as sent", card_git_config(kOld), token_under_old,
       [](GitConfig& c) { c.branch = " main "; }, std::nullopt, {{kOld, "glpat-old"}}, true, kOldRepositoryGone,
       [](const GitConfig& c) { EXPECT_EQ(c.branch, " main "); }},
      {"values the page may not set are ignored", marked, token_under_old,
       [](GitConfig& c) {
         // None of these four may reach git.json. As nothing else is edited, the old clone and all
         // markers must stay too.
         c.connected_at = "2020-01-01T00:00:00.000Z";
         c.token_rejected_at.reset();
         c.reset_by = "Someone";
         c.transport = "ssh";
       },
       std::nullopt, {{kOld, "glpat-old"}}, false, kAllLeft,
       [&](const GitConfig& c) {
         EXPECT_EQ(c.connected_at, marked.connected_at);
         EXPECT_EQ(c.token_rejected_at, marked.token_rejected_at);
         EXPECT_EQ(c.reset_by, marked.reset_by);
         EXPECT_EQ(c.transport, "https");
       }},
      {"to another repository on the server: the token under the old address moves", card_git_config(kOld),
       token_under_old, [](GitConfig& c) { c.remote = "  " + kNew + "\n"; }, std::nullopt, {{kNew, "glpat-old"}},
       true, kOldRepositoryGone, [](const GitConfig& c) { EXPECT_EQ(c.remote, kNew); }},
      {"... and stays for a team space that still uses the old repository", card_git_config(kOld),
       [](CardComputer& c) {
         // Two spaces use this one entry, so it has to be copied to the new address: moving it
         // would leave the team space without a token. The team's git.json on disk is enough for
         // it to count as a user of the entry.
         c.keep(kOld, "glpat-old");
         c.save(card_git_config(kOld), kCardTeam);
       },
       [](GitConfig& c) { c.remote = kNew; }, std::nullopt, {{kOld, "glpat-old"}, {kNew, "glpat-old"}}, true,
       kOldRepositoryGone, nullptr},
      {"a token under the server's key serves the new repository where it is", card_git_config(kOld),
       [](CardComputer& c) { c.keep(kServerKey, "glpat-server"); }, [](GitConfig& c) { c.remote = kNew; },
       std::nullopt, {{kServerKey, "glpat-server"}}, true, kOldRepositoryGone, nullptr},
      {"nothing moves to another host", card_git_config(kOld), token_under_old,
       [](GitConfig& c) { c.remote = kElsewhere; }, std::nullopt, {{kOld, "glpat-old"}}, false, kOldRepositoryGone,
       nullptr},
      {"a typed token for a GitHub repository", github, [](CardComputer& c) { c.keep(kGithubKey, "gho_shared"); },
       [](GitConfig&) {}, std::string(" ghp_typed\n"),
       {{kGithubKey, "gho_shared"}, {"typed:" + kGithubRepo.substr(0, kGithubRepo.size() - 4), "ghp_typed"}}, true,
       kAllLeft, [](const GitConfig& c) { EXPECT_FALSE(c.token_rejected_at); }},
      {"a refused sign-in without a new token", github, [](CardComputer& c) { c.keep(kGithubKey, "gho_shared"); },
       [](GitConfig&) {}, std::string("  "), {{kGithubKey, "gho_shared"}}, false, kAllLeft,
       [](const GitConfig& c) { EXPECT_TRUE(c.token_rejected_at); }},
  };
  for (const auto& c : cases) {
    // A new computer for each case, since the keychain and the sync folder are compared as a
    // whole.
    CardComputer laptop;
    laptop.save(c.old);
    leave_old_repository(laptop.sync_dir());
    c.before(laptop);
    // Starts above zero so that a reset can be told from a count that was never touched.
    sync_refusals(*laptop.tc).store(3);
    GitConfig edited = c.old;
    // Edits a copy of the old configuration, so every field a case does not name goes out
    // unchanged.
    c.edit(edited);
    Json args{{"org_id", kCardPerson}, {"config", form(edited)}};
    // Leaves the key out when the case has no token, which keeps "not sent" apart from "sent but
    // blank".
    if (c.token) args["token"] = *c.token;

    const Answer answer = laptop.call("git_sync_update", args);
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.value;
    const auto saved = laptop.git_json();
    ASSERT_TRUE(saved) << c.name;
    // Builds the expected reply from the file just read, so the reply and git.json cannot disagree
    // unnoticed.
    EXPECT_EQ(answer.value, git_config_reply_json(saved, c.has_token)) << c.name;
    EXPECT_EQ(laptop.keychain(), c.keychain_after) << c.name;
    EXPECT_EQ(what_is_left(laptop.sync_dir()), c.left) << c.name;
    // Only a token with something in it starts the count again: " ghp_typed\n" gives 0, while "  "
    // and no token at all leave 3.
    EXPECT_EQ(sync_refusals(*laptop.tc).load(), c.token && !trim_white_space(*c.token).empty() ? 0u : 3u) << c.name;
    // Cases with nullptr here have nothing more to check, and calling an empty std::function would
    // throw.
    if (c.check) c.check(*saved);
  }
}

TEST(RepositoryUpdateTest, RefusalsLeaveGitJsonAsItWas) {
  struct Case {
    std::string name;
    bool connected;
    std::string remote;
    bool keychain_refuses;
    std::string error;
  };
  // The last case keeps the old address and brings only a new token, so the refused keychain write
  // is the sole reason for its failure.
  const Case cases[] = {
      {"no repository connected", false, kNew, false, "No repository is connected"},
      {"an http address", true, "http://127.0.0.1:9/group/new.git", false,
       "Zelt syncs over https only: this address starts with http://, which would send your token unprotected. Use "
       "the https:// address."},
      {"a keychain that refuses the token", true, kOld, true, "Keyring error: locked"},
  };
  for (const auto& c : cases) {
    CardComputer laptop;
    if (c.connected) laptop.save(card_git_config(kOld));
    if (c.keychain_refuses) laptop.tc.secrets->fail_writes("locked");
    // Built afresh rather than from the saved file, so the unconnected case also sends a complete
    // configuration.
    GitConfig edited = card_git_config(c.remote);
    const Answer answer =
        laptop.call("git_sync_update", {{"org_id", kCardPerson}, {"config", form(edited)}, {"token", "glpat-new"}});
    ASSERT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.value, c.error) << c.name;
    if (c.connected) EXPECT_EQ(laptop.git_json(), card_git_config(kOld)) << c.name;
    else EXPECT_FALSE(laptop.git_json()) << c.name;
    // In the first two cases the keychain would accept a write, so an empty one shows that a
    // refused update leaves no new token behind.
    EXPECT_TRUE(laptop.keychain().empty()) << c.name;
  }
}

TEST(RepositoryUpdateTest, ATeamSpaceMovesOnlyToAHostThatKeepsItsPeople) {
  CardComputer laptop;
  laptop.join_team();
  GitConfig team = card_git_config(kGithubRepo);
  team.host_kind = "github";
  laptop.save(team, kCardTeam);
  // The edited form still says host_kind "github" whatever the address, and no token goes with it.
  // The refusal below shows that the sent kind does not decide what the new host is.
  const auto update_to = [&](const std::string& remote) {
    GitConfig edited = team;
    edited.remote = remote;
    return laptop.call("git_sync_update", {{"org_id", kCardTeam}, {"config", form(edited)}});
  };

  const Answer refused = update_to(kElsewhere);  // a plain server, and no token to ask it as GitLab
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.value,
            "A team space lives on GitLab or GitHub, where the team's people are managed, and this address is "
            "neither. A personal space can sync to any https git server.");
  EXPECT_EQ(laptop.git_json(kCardTeam), team);

  // Under the GitHub web address of the setting, so its kind is known without asking a host, and
  // the move succeeds although nobody listens there.
  const std::string other_repo = std::string(kCardGithubWeb) + "me/other.git";
  const Answer moved = update_to(other_repo);
  ASSERT_TRUE(moved.ok) << moved.value;
  EXPECT_EQ(moved.value["config"]["remote"], other_repo);
  EXPECT_EQ(moved.value["config"]["host_kind"], "github");
  // No sign-in is kept at all, so a move within GitHub does not depend on having one.
  EXPECT_EQ(moved.value["has_token"], false);
  EXPECT_TRUE(laptop.keychain().empty());
}

TEST(RepositoryDisconnectTest, TheCardsDisconnects) {
  struct Case {
    std::string name;
    std::string space;
    std::function<void(CardComputer&)> before;
    Keychain keychain_after;
  };
  GitConfig team_github = card_git_config(kGithubRepo);
  team_github.host_kind = "github";
  const std::string typed_key = "typed:" + kGithubRepo.substr(0, kGithubRepo.size() - 4);
  // A disconnect removes the token that belongs to the repository's own address. The shared GitHub
  // sign-in stays while the personal space uses it, and the server's key stays even when no other
  // space is on that server. Without git.json there is no address to go by, so the keychain is
  // left as it is.
  const Case cases[] = {
      {"a team space on GitHub beside a personal space on GitHub", kCardTeam,
       [&](CardComputer& c) {
         c.save(team_github, kCardTeam);
         c.save(card_git_config(std::string(kCardGithubWeb) + "me/personal.git"));
         c.keep(kGithubKey, "gho_shared");
         c.keep(typed_key, "ghp_typed");
       },
       {{kGithubKey, "gho_shared"}}},
      {"the only space on a server", kCardPerson,
       [](CardComputer& c) {
         c.save(card_git_config(kOld));
         c.keep(kOld, "glpat-old");
         c.keep(kServerKey, "glpat-server");
       },
       {{kServerKey, "glpat-server"}}},
      {"a space without git.json", kCardPerson, [](CardComputer& c) { c.keep(kOld, "glpat-old"); },
       {{kOld, "glpat-old"}}},
  };
  for (const auto& c : cases) {
    CardComputer laptop;
    laptop.join_team();
    c.before(laptop);
    // Written for the space without git.json too: its leftovers must also go.
    leave_old_repository(laptop.sync_dir(c.space));
    const Answer answer = laptop.on_space("git_sync_disconnect", c.space);
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.value;
    EXPECT_EQ(answer.value, nullptr) << c.name;
    EXPECT_EQ(laptop.keychain(), c.keychain_after) << c.name;
    EXPECT_FALSE(laptop.git_json(c.space)) << c.name;
    EXPECT_EQ(what_is_left(laptop.sync_dir(c.space)), (Left{false, false, false, false, false})) << c.name;
    // A disconnected space must report the same state as one that was never connected, so no
    // marker may still influence it.
    const Answer status = laptop.on_space("git_sync_status_now", c.space);
    EXPECT_EQ(status.value["state"], "off") << c.name;
  }
}

// A sync holds the lock: the command waits and acts once it is let go, or
// answers that the sync runs when it never is.
TEST(RepositoryUpdateTest, UpdateAndDisconnectWaitForARunningSync) {
  // Changes the branch from main to dev, so an update that did not wait would delete the clone,
  // and the checks under the lock would notice.
  const auto update = [](CardComputer& c) {
    GitConfig edited = card_git_config(kOld, "dev");
    return c.call("git_sync_update", {{"org_id", kCardPerson}, {"config", form(edited)}});
  };
  const auto disconnect = [](CardComputer& c) { return c.on_space("git_sync_disconnect"); };
  // Two lambdas have two different types, so both are wrapped in std::function to fit into one
  // list.
  for (const auto& command : {std::function<Answer(CardComputer&)>(update), std::function<Answer(CardComputer&)>(disconnect)}) {
    CardComputer laptop;
    // Short times on the manual clock. The 20 ms advanced further down match the second value and
    // are enough to wake the command for another look at the lock.
    laptop.tc->state<sync::SyncLockWait>() = {std::chrono::milliseconds(300), std::chrono::milliseconds(20)};
    laptop.save(card_git_config(kOld));
    leave_old_repository(laptop.sync_dir());
    {
      // Held until this block closes. The second half takes the lock again and needs it free by
      // then.
      const auto held = sync::try_begin_sync(*laptop.tc);
      // The command runs on this thread, so nobody else could move the clock while it waits. Its
      // waits advance the time themselves until it gives up.
      laptop.tc.clock->advance_on_wait(true);
      const Answer busy = command(laptop);
      // Switched off before the second half, where the helper thread must decide when time passes.
      laptop.tc.clock->advance_on_wait(false);
      ASSERT_FALSE(busy.ok);
      EXPECT_EQ(busy.value, "A sync is already running");
      EXPECT_EQ(what_is_left(laptop.sync_dir()), kAllLeft);  // nothing deleted under the sync
      EXPECT_EQ(laptop.git_json(), card_git_config(kOld));
    }
    // On the heap so that the helper thread can release the lock with reset() at a moment of its
    // choosing.
    auto held = std::make_unique<sync::SyncLockGuard>(sync::try_begin_sync(*laptop.tc));
    std::thread sync_ends([&] {
      // Waits until the command is really waiting on the clock, so the check below looks at the
      // folder while the command is held up by the lock.
      ASSERT_TRUE(laptop.tc.clock->wait_until_waiting());
      EXPECT_EQ(what_is_left(laptop.sync_dir()), kAllLeft);
      // The lock must go before the clock moves. The other way round, the command could wake, find
      // the lock still taken and wait again with nobody left to advance the time.
      held.reset();
      laptop.tc.clock->advance(std::chrono::milliseconds(20));
    });
    const Answer done = command(laptop);
    // Joined before the ASSERT below, because leaving the test with a thread still joinable would
    // end the whole program.
    sync_ends.join();
    ASSERT_TRUE(done.ok) << done.value;
    EXPECT_FALSE(what_is_left(laptop.sync_dir()).repo);
    // The command must have let go of the lock itself. The guard made here is dropped at once.
    EXPECT_NO_THROW(sync::try_begin_sync(*laptop.tc));
  }
}

}  // namespace
}  // namespace zelt::git_sync
