// The first sync after connecting: two computers and one repository. What the
// repository and this computer hold decides whether the space syncs at once or
// asks how the two go together, and the answer's mode is applied.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "git_sync/connect/connect_fixture.h"
#include "git_sync/connect/first_sync.h"
#include "git_sync/stored_sign_ins.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {
namespace {

using namespace std::chrono_literals;
using testing::ConnectingComputer;
using testing::ConnectOrigin;
using testing::kConnectToken;

// Runs first connects against a local repository and checks the returned answer together with the
// rows, sync log and git.json they leave behind. Where a test needs a filled repository, a desk
// computer connects first and is destroyed, so only the repository carries its data to the laptop.
// The laptop then connects without a join mode, which either syncs or returns a question, or with
// a mode that settles the question in advance. The lock test moves a hand-driven clock, so its
// waits take no real time.
constexpr const char* kOtherTeam = "5d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a";

class FirstSyncTest : public ::testing::Test {
 protected:
  // Desk connects first and sends what it holds; the repository then holds it.
  void desk_sends(const std::function<void(ConnectingComputer&)>& fill) {
    ConnectingComputer desk(origin.config(), "Desk");
    fill(desk);
    // No join mode is given, so this only works while the repository or the desk has no knowledge
    // yet. ASSERT_* returns from the enclosing function, which is why the helper must return void.
    const Answer sent = desk.connect(ConnectingComputer::form(origin.remote()), std::string(kConnectToken));
    ASSERT_TRUE(sent.ok) << sent.value;
    ASSERT_EQ(sent.value["needs_choice"], false);
  }
  // Leaving join out sends no mode, so needs_choice in the answer shows what the connect decided
  // by itself.
  Answer connect(ConnectingComputer& computer, const std::optional<std::string>& join = std::nullopt) {
    return computer.connect(ConnectingComputer::form(origin.remote()), std::string(kConnectToken), join);
  }

  ConnectOrigin origin;
};

// The comparison covers the whole object, so a missing or additional key fails as well as a wrong
// count. An empty machines list becomes an empty array, not null.
Json summary(std::uint64_t documents, std::uint64_t nodes, std::uint64_t cases, std::vector<std::string> machines,
             std::uint64_t shared) {
  return Json{{"documents", documents}, {"nodes", nodes}, {"cases", cases}, {"machines", machines},
              {"shared_documents", shared}};
}

TEST_F(FirstSyncTest, ANewEmptyRepositoryIsFilledWithoutAQuestion) {
  ConnectingComputer laptop(origin.config(), "Lab");
  laptop.node("n-1");
  laptop.a_case("c-1");
  const Answer answer = connect(laptop);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["needs_choice"], false);
  // Both summaries describe the state before the sync: the repository still counts as empty here
  // although the same call goes on to push into it.
  EXPECT_EQ(answer.value["remote"], summary(0, 0, 0, {}, 0));
  EXPECT_EQ(answer.value["local"], summary(0, 1, 1, {}, 0));
  EXPECT_EQ(answer.value["report"]["mode"], "sync");
  EXPECT_EQ(answer.value["report"]["pushed"], true);
  // The node and the case make at least two records; the bound leaves room for others that the
  // export writes.
  EXPECT_GE(answer.value["report"]["export"]["records"].get<int>(), 2) << answer.value;
  EXPECT_EQ(origin.commits(), 1);
  const auto log = laptop.sync_log();
  ASSERT_EQ(log.size(), 1u);
  // rfind with position 0 can only match at the start, so this is a prefix test; the report's
  // contents after it are left open.
  EXPECT_EQ(log[0].rfind(R"({"mode":"sync","ok":true,"report":{)", 0), 0u) << log[0];
}

TEST_F(FirstSyncTest, ASpaceWithOnlyCasesTakesTheRepositoryAtOnce) {
  desk_sends([](ConnectingComputer& desk) {
    desk.document("d-1", "hash-1");
    desk.node("n-desk");
  });
  ConnectingComputer laptop(origin.config(), "Lab");
  // A case alone is no reason to ask: the local summary below has one case but no documents or
  // nodes, and the sync goes ahead.
  laptop.a_case("c-lab");
  const Answer answer = connect(laptop);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["needs_choice"], false);
  EXPECT_EQ(answer.value["remote"], summary(1, 1, 0, {"Desk"}, 0));
  EXPECT_EQ(answer.value["local"], summary(0, 0, 1, {}, 0));
  EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM kb_nodes WHERE id = 'n-desk'"), 1);
  EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM kb_documents WHERE id = 'd-1'"), 1);
}

TEST_F(FirstSyncTest, KnowledgeOnBothSidesAsksAndChangesNothing) {
  desk_sends([](ConnectingComputer& desk) { desk.node("n-desk"); });
  ConnectingComputer laptop(origin.config(), "Lab");
  laptop.document("d-lab", "hash-lab");
  // Packs both counts into one number: 2 nodes and 3 documents read 2003. A node arriving from the
  // desk would add 1000, and a document traded for a node could not cancel out as it would in a
  // plain sum.
  const std::string all_rows = "SELECT (SELECT COUNT(*) FROM kb_nodes) * 1000 + (SELECT COUNT(*) FROM kb_documents)";
  const auto before = laptop.count(all_rows);
  // Taken after the desk's own commit, so a later difference could only come from the laptop.
  const auto commits = origin.commits();

  const Answer asked = connect(laptop);
  ASSERT_TRUE(asked.ok) << asked.value;
  EXPECT_EQ(asked.value["needs_choice"], true);
  // The report is null because no sync ran; a caller has to look at needs_choice before reading
  // it.
  EXPECT_EQ(asked.value["report"], nullptr);
  EXPECT_EQ(asked.value["remote"], summary(0, 1, 0, {"Desk"}, 0));
  EXPECT_EQ(asked.value["local"], summary(1, 0, 0, {}, 0));
  EXPECT_EQ(laptop.count(all_rows), before);
  EXPECT_TRUE(laptop.sync_log().empty());
  EXPECT_EQ(origin.commits(), commits);
  EXPECT_TRUE(laptop.git_json());  // the connection stays for the answer

  // Modes are matched with their case, and an unknown one is an error, not a fallback to asking.
  // The refusal does no lasting harm, as the next connect with "add" succeeds.
  const Answer capital = connect(laptop, "Add");
  ASSERT_FALSE(capital.ok);
  EXPECT_EQ(capital.value, "Unknown join mode: Add");

  const Answer added = connect(laptop, "add");
  ASSERT_TRUE(added.ok) << added.value;
  EXPECT_EQ(added.value["needs_choice"], false);
  EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM kb_nodes WHERE id = 'n-desk'"), 1);
  EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM kb_documents WHERE id = 'd-lab'"), 1);
  // One entry after three connects: neither the question nor the refused mode was logged as a
  // sync.
  EXPECT_EQ(laptop.sync_log().size(), 1u);
}

TEST_F(FirstSyncTest, ReplaceAndMirrorDropThisComputersSideFirst) {
  desk_sends([](ConnectingComputer& desk) {
    desk.node("n-desk");
    desk.a_case("c-shared");
  });
  struct Case {
    std::string mode;
    // The one difference between the modes here: replace keeps a case that only this computer has,
    // mirror removes it.
    bool own_case_stays;
  };
  // Both rounds use the same repository, so the mirror round meets whatever the replace round
  // pushed.
  for (const auto& c : {Case{"replace", true}, Case{"mirror", false}}) {
    ConnectingComputer laptop(origin.config(), "Lab");
    laptop.node("n-lab");
    laptop.a_case("c-shared");
    // With one fixed id, the mirror round would find the case in the repository and could get it
    // back from there, and the expected count of 0 would prove nothing.
    const std::string own_case = "c-own-" + c.mode;  // the earlier mode's computer sent its own
    laptop.a_case(own_case);
    // Chats of another space still use both cases.
    laptop.sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kOtherTeam +
               "', 'Other', 'other', 'team')");
    // chat-2 points at the case that mirror drops, so the purge meets a row of another space that
    // still refers to what it deletes.
    laptop.sql(std::string("INSERT INTO chat_sessions (id, user_id, org_id, investigation_id) VALUES "
                           "('chat-1', 'user-1', '") + kOtherTeam + "', 'c-shared'), ('chat-2', 'user-1', '" +
               kOtherTeam + "', '" + own_case + "')");
    const Answer answer = connect(laptop, c.mode);
    ASSERT_TRUE(answer.ok) << c.mode << ": " << answer.value;
    EXPECT_EQ(answer.value["needs_choice"], false);
    EXPECT_EQ(answer.value["local"]["nodes"], 1) << c.mode;  // counted before the purge
    EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM kb_nodes WHERE id = 'n-lab'"), 0) << c.mode;
    EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM kb_nodes WHERE id = 'n-desk'"), 1) << c.mode;
    // In both modes the case ends up as exactly one row, because the repository holds it too: it
    // is neither lost in the purge nor doubled by the sync.
    EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM investigations WHERE id = 'c-shared'"), 1) << c.mode;
    EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM investigations WHERE id = '" + own_case + "'"),
              c.own_case_stays ? 1 : 0)
        << c.mode;
    EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM chat_sessions"), 2) << c.mode;  // another space's chats stay
  }
}

TEST_F(FirstSyncTest, ARepositoryOfAnotherSpaceIsDisconnectedAgain) {
  desk_sends([](ConnectingComputer& desk) { desk.node("n-desk"); });
  // The third argument puts this computer in a different space from the desk, whose data the
  // repository already holds.
  ConnectingComputer stranger(origin.config(), "Lab", "org-2");
  const Answer answer = connect(stranger);
  ASSERT_FALSE(answer.ok);
  EXPECT_NE(answer.value.get<std::string>().find("This repository belongs to another space"), std::string::npos)
      << answer.value;
  // A refusal of this kind undoes the connection, both the settings and the local clone, unlike
  // the pending question above, which keeps git.json.
  EXPECT_FALSE(std::filesystem::exists(stranger.sync_dir() / "git.json"));
  EXPECT_FALSE(std::filesystem::exists(stranger.sync_dir() / "repo"));
}

TEST_F(FirstSyncTest, ASyncThatHoldsTheLockIsWaitedForAboutThirtySeconds) {
  // Held for 10 s: the first sync starts after it.
  {
    ConnectingComputer laptop(origin.config(), "Lab");
    // Kept behind a pointer so that reset() can release the lock in the middle of the test, while
    // the other thread is waiting.
    auto held = std::make_unique<sync::SyncLockGuard>(sync::try_begin_sync(*laptop.tc));
    std::optional<Answer> answer;
    // The connect blocks on the test clock, so it needs its own thread while this one moves the
    // time.
    std::thread connecting([&] { answer = connect(laptop); });
    for (int waits = 0; waits < 5; ++waits) {
      // Time may only move once the other thread is really waiting; five rounds of 2 s then make
      // the 10 s.
      ASSERT_TRUE(laptop.tc.clock->wait_until_waiting());
      laptop.tc.clock->advance(2s);
    }
    ASSERT_TRUE(laptop.tc.clock->wait_until_waiting());
    // Released during a sixth wait, so the next 2 s step wakes the connect to find the lock free.
    held.reset();
    laptop.tc.clock->advance(2s);
    // The join must come before answer is read, since the other thread writes it.
    connecting.join();
    ASSERT_TRUE(answer && answer->ok) << (answer ? answer->value : Json());
    EXPECT_EQ(answer->value["report"]["pushed"], true);
  }
  // Held for longer than 30 s: the command gives up with the lock's answer.
  {
    // A repository of its own starts with no requests; the shared one has already served the
    // connect above.
    ConnectOrigin other;
    ConnectingComputer laptop(other.config(), "Lab");
    const auto held = sync::try_begin_sync(*laptop.tc);
    // The clock now moves by itself at each wait, so the connect can run on this thread although
    // nobody releases the lock.
    laptop.tc.clock->advance_on_wait(true);
    const auto started = laptop.tc.clock->monotonic_now();
    const Answer answer =
        laptop.connect(ConnectingComputer::form(other.remote()), std::string(kConnectToken));
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "A sync is already running");
    // Exactly 30 s of test time, and no request reached the server: the lock is waited for before
    // the network is touched.
    EXPECT_EQ(laptop.tc.clock->monotonic_now() - started, std::chrono::steady_clock::duration(30s));
    EXPECT_TRUE(other.server.requests().empty());
  }
}

TEST_F(FirstSyncTest, ABlankSpaceIdIsRefusedBeforeAnythingIsFetched) {
  ConnectingComputer laptop(origin.config(), "Lab");
  // A token is stored first so that the blank id, not a missing sign-in, is what stops the
  // connect.
  write_secret_for_remote(*laptop.tc, origin.remote(), kConnectToken);
  GitConfig config;
  config.remote = origin.remote();
  config.transport = "https";
  config.branch = "main";
  config.host_kind = "github";
  try {
    // Called directly, without the command in front, so the refusal of a space id made only of
    // whitespace is shown to be in this function.
    connect_and_sync_space(*laptop.tc, " \t ", config, std::nullopt, true);
    ADD_FAILURE() << "connected";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "No organization is signed in");
  }
  EXPECT_TRUE(origin.server.requests().empty());
}

}  // namespace
}  // namespace zelt::git_sync
