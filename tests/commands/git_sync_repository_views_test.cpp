/*
 * Checks the commands that show a sync repository without syncing it: the detail of one change,
 * the pending changes, the changes of one commit and the history. The fixture builds the personal
 * space's working tree with the real git command, and the commands then read it. A test calls init
 * before its first commit; only the pending changes also need connect, which stores the
 * configuration. Local content comes from the database or the workspace folder, remote content
 * from the working tree in sync/repo, so a test sets a difference by writing to one side.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>

#include <fmt/format.h>

#include "commands/connected_config.h"
#include "commands/signed_in_fixture.h"
#include "core/files.h"
#include "git_sync/git_config.h"
#include "git_sync/repository/repository.h"
#include "support/git_command.h"
#include "sync/tree/metadata_files.h"
#include "sync/tree/record_files.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::a_config;
using testing::kPersonal;

// Each record names m-there as its machine, the id a manifest must use for a machine name to be
// shown.
std::string record_file(const std::string& table, const std::string& id, const Json& row) {
  return sync::write_record_json(sync::Record{table, id, std::nullopt, "m-there", row});
}

// The personal space, whose sync folder is <data>/sync with its working tree
// in repo, made and committed with the git command.
struct RepositoryViewsTest : testing::SignedInFixture {
  fs::path sync_dir() const { return t.data_dir / "sync"; }
  fs::path workdir() const { return sync_dir() / "repo"; }
  // The person's own files. The repository has its copy in repo/workspace, and the detail of a
  // workspace change compares the two.
  fs::path workspace() const { return t.data_dir / "workspace" / kPersonal; }

  // Saves the configuration alone and makes no repository, so a space can be connected and still
  // have no working tree.
  void connect() { git_sync::save_git_config(sync_dir(), a_config()); }
  // An empty repository in the working tree, HEAD unborn.
  void init() {
    fs::create_directories(workdir());
    testing::run_git(workdir(), {"init", "--quiet"});
  }
  void write(const fs::path& root, const std::string& rel, const std::string& bytes) {
    // The parent folders are made on the way, so callers can name deep paths such as
    // records/kb_nodes/n-1.json at once.
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << bytes;
  }
  // Writes (or, with none, deletes) files and commits them all; the commit id.
  std::string commit(const std::vector<std::pair<std::string, std::optional<std::string>>>& files,
                     const std::string& message = "Zelt sync from Lab: changes") {
    for (const auto& [rel, bytes] : files) {
      if (bytes)
        write(workdir(), rel, *bytes);
      else
        fs::remove(workdir() / rel);
    }
    // -A stages deletions too, so a file removed above is part of the commit.
    testing::run_git(workdir(), {"add", "-A"});
    // With --allow-empty, commit({}) works even when nothing is staged. It also commits files that
    // were written or moved before the call.
    testing::run_git(workdir(), {"commit", "--quiet", "--allow-empty", "-m", message});
    return head();
  }
  std::string head() {
    auto out = testing::run_git(workdir(), {"rev-parse", "HEAD"});
    // git prints the id with a line end, which the cut to 40 characters drops.
    return out.substr(0, 40);
  }
  Json commit_changes(const std::string& commit) {
    return ok("git_sync_commit_changes", Json{{"org_id", kPersonal}, {"commit", commit}});
  }
  Json history(const Json& extra = Json::object()) {
    Json args{{"org_id", kPersonal}};
    // Extra keys are laid over the defaults, so a test can add a limit or replace org_id.
    for (auto it = extra.begin(); it != extra.end(); ++it) args[it.key()] = it.value();
    return ok("git_sync_history", args);
  }
  Json detail(const std::string& table, const std::string& id) {
    return ok("git_sync_change_detail", Json{{"org_id", kPersonal}, {"table", table}, {"id", id}});
  }
};

// ---- change detail

TEST_F(RepositoryViewsTest, ChangeDetailRefusals) {
  // Nothing is set up beforehand: no repository, file or row exists, so these refusals come from
  // the arguments alone.
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"workspace", "/etc/passwd"}, "Not a workspace path"},
      {{"workspace", "a//b"}, "Not a workspace path"},
      {{"workspace", "../x"}, "Not a workspace path"},
      {{"workspace", ""}, "Not a workspace path"},
      {{"users", "user-1"}, "Unknown table"},
      {{"kb_nodes", "a|b"}, "Malformed id"},
  };
  for (const auto& [what, text] : cases)
    EXPECT_EQ(error("git_sync_change_detail", Json{{"org_id", kPersonal}, {"table", what.first}, {"id", what.second}}),
              text)
        << what.first << " " << what.second;
}

TEST_F(RepositoryViewsTest, ChangeDetailOfWorkspaceFiles) {
  // 600000 bytes are 585.9 KB, shown as 585. Both sides are too large, yet the note speaks of the
  // remote one.
  write(workspace(), "big.md", std::string(600000, 'a'));
  write(workdir() / "workspace", "big.md", std::string(600000, 'b'));
  // 3145728 bytes are 3 times 1024 times 1024, hence 3.0 MB. The note gives the kind of file as
  // the reason, although this file is larger than big.md, which is refused for its size.
  write(workspace(), "scan.pdf", std::string(3145728, '%'));
  // The bytes c3 a9 are a valid é and stay. The lone ff is not valid UTF-8 and comes back as the
  // replacement character, ef bf bd in the expected text.
  write(workdir() / "workspace", "notes/new.md", "caf\xc3\xa9 \xff\n");
  write(workspace(), "same.txt", "mine\n");
  write(workdir() / "workspace", "same.txt", "theirs\n");

  // The fields local and remote stay null for workspace files, whose content goes into the two
  // text fields. A path missing on both sides is answered with nulls, not refused.
  const std::map<std::string, std::string> expected = {
      {"big.md", R"j({"local":null,"remote":null,"local_text":null,"remote_text":null,"note":"remote: too large to show (585 KB)"})j"},
      {"scan.pdf", R"j({"local":null,"remote":null,"local_text":null,"remote_text":null,"note":"local: not a text file (3.0 MB)"})j"},
      {"notes/new.md", "{\"local\":null,\"remote\":null,\"local_text\":null,\"remote_text\":\"caf\xc3\xa9 \xef\xbf\xbd\\n\",\"note\":null}"},
      {"same.txt", R"({"local":null,"remote":null,"local_text":"mine\n","remote_text":"theirs\n","note":null})"},
      {"missing.md", R"({"local":null,"remote":null,"local_text":null,"remote_text":null,"note":null})"},
  };
  for (const auto& [id, json] : expected) EXPECT_EQ(dump_compact(detail("workspace", id)), json) << id;
}

TEST_F(RepositoryViewsTest, ChangeDetailFollowsNoLinkOutOfItsFolder) {
  const fs::path outside = t.root->path() / "secret.md";
  std::ofstream(outside) << "private\n";
  fs::create_directories(workspace());
  // A link to a file on the local side, and below it a link to a folder on the repository side, so
  // both roots and both ways out are covered.
  fs::create_symlink(outside, workspace() / "link.md");
  fs::create_directories(workdir() / "workspace");
  fs::create_directory_symlink(outside.parent_path(), workdir() / "workspace" / "dir");
  // Text and note are both null, the same answer as for a missing file, so it does not tell that
  // the target exists.
  const auto answer = detail("workspace", "link.md");
  EXPECT_TRUE(answer["local_text"].is_null());
  EXPECT_TRUE(answer["note"].is_null());
  const auto through_folder = detail("workspace", "dir/secret.md");
  EXPECT_TRUE(through_folder["remote_text"].is_null());
  EXPECT_TRUE(through_folder["note"].is_null());
}

TEST_F(RepositoryViewsTest, ChangeDetailOfARecordDeletedHere) {
  const Json row{{"id", "n-1"}, {"org_id", "org-1"}, {"title", "Theirs"}};
  // The record is in the working tree but no row is in the database, which is how a record deleted
  // here looks.
  write(workdir(), "records/kb_nodes/n-1.json", record_file("kb_nodes", "n-1", row));
  const auto answer = detail("kb_nodes", "n-1");
  EXPECT_TRUE(answer["local"].is_null());
  EXPECT_EQ(answer["remote"], row);

  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'Mine', '')");
  // The database row has taken the local side's place. Just the title is compared, as the row can
  // carry columns the insert did not name.
  EXPECT_EQ(detail("kb_nodes", "n-1")["local"]["title"], "Mine");
  // An id without a record file gives null, not an error.
  EXPECT_TRUE(detail("kb_nodes", "n-2")["remote"].is_null());
}

// ---- pending changes

TEST_F(RepositoryViewsTest, PendingChangesOfASpaceThatNeverSynced) {
  // Without a saved configuration the command refuses; after connect it answers even though no
  // working tree exists.
  EXPECT_EQ(error("git_sync_changes", Json{{"org_id", kPersonal}}), "No repository is connected");
  connect();
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-1', 'org-1', 'fact', 'Mine', '')");
  const auto first = ok("git_sync_changes", Json{{"org_id", kPersonal}});
  EXPECT_EQ(dump_compact(first["incoming"]), R"({"rows":[],"folded":{},"left_out":0})");
  EXPECT_FALSE(first["outgoing"]["rows"].empty());
  EXPECT_TRUE(first["head"].is_null());
  EXPECT_TRUE(first["fetched_at"].is_null());

  // The view must be a pure read: a second call gives the same answer, leaves the database file's
  // bytes alone and creates no working tree.
  const auto db_before = read_file_or_throw(t.data_dir / "zelt.db");
  EXPECT_EQ(ok("git_sync_changes", Json{{"org_id", kPersonal}}), first);
  EXPECT_EQ(read_file_or_throw(t.data_dir / "zelt.db"), db_before);
  EXPECT_FALSE(fs::exists(workdir()));
}

TEST_F(RepositoryViewsTest, PendingChangesOverAnUnbornHeadAndAfterACommit) {
  connect();
  init();
  sync::Manifest manifest;
  manifest.org_id = kPersonal;
  // The id equals the one record_file writes, so the incoming row can show the name Other laptop
  // instead of the id.
  manifest.machine = {"m-there", "Other laptop", "2026-01-01T00:00:00.000Z"};
  write(workdir(), "manifest.json", sync::write_manifest_json(manifest));
  write(workdir(), "records/kb_nodes/n-9.json",
        record_file("kb_nodes", "n-9",
                    Json{{"id", "n-9"}, {"org_id", "org-1"}, {"node_type", "fact"}, {"title", "Theirs"},
                         {"content", ""}}));
  // The record is written but not committed. It counts as incoming all the same, because the
  // working tree is compared and not a commit; head and fetched_at have nothing to report yet.
  const auto unborn = ok("git_sync_changes", Json{{"org_id", kPersonal}});
  ASSERT_EQ(unborn["incoming"]["rows"].size(), 1u);
  EXPECT_EQ(unborn["incoming"]["rows"][0]["kind"], "A");
  EXPECT_EQ(unborn["incoming"]["rows"][0]["machine"], "Other laptop");
  EXPECT_TRUE(unborn["head"].is_null());
  EXPECT_TRUE(unborn["fetched_at"].is_null());

  // Commits the files written above without changing them, so the incoming side has to stay the
  // same.
  const auto id = commit({});
  const auto after = ok("git_sync_changes", Json{{"org_id", kPersonal}});
  ASSERT_TRUE(after["head"].is_string());
  // The answer holds the first 10 digits of the commit id.
  EXPECT_EQ(after["head"].get<std::string>(), id.substr(0, 10));
  // Just the length is checked: 20 characters fit a time to the second such as
  // 2026-01-01T00:00:00Z.
  EXPECT_EQ(after["fetched_at"].get<std::string>().size(), 20u);
  EXPECT_EQ(after["incoming"], unborn["incoming"]);
}

// ---- one commit

TEST_F(RepositoryViewsTest, ChangesOfOneCommit) {
  init();
  const Json n1{{"id", "n-1"}, {"title", "First node"}};
  const Json n2{{"id", "n-2"}, {"title", "Second node"}};
  // The first commit has no parent, so its files count as additions. The manifest gets no row. The
  // name odd.json.json loses both endings to give the id odd, and as its text is no record, the id
  // also serves as the title.
  const auto first = commit({{"manifest.json", "{}"},
                             {"records/kb_nodes/n-1.json", record_file("kb_nodes", "n-1", n1)},
                             {"records/kb_nodes/n-2.json", record_file("kb_nodes", "n-2", n2)},
                             {"records/kb_nodes/odd.json.json", "not a record"},
                             {"workspace/notes.md", "hi\n"}});
  EXPECT_EQ(dump_compact(commit_changes(first)),
            R"({"rows":[)"
            R"({"kind":"A","group":"knowledge","table":"kb_nodes","id":"n-1","title":"First node","noun":"node","detail":"","machine":null},)"
            R"({"kind":"A","group":"knowledge","table":"kb_nodes","id":"n-2","title":"Second node","noun":"node","detail":"","machine":null},)"
            R"({"kind":"A","group":"knowledge","table":"kb_nodes","id":"odd","title":"odd","noun":"node","detail":"","machine":null},)"
            R"({"kind":"A","group":"files","table":"workspace","id":"notes.md","title":"notes.md","noun":"file","detail":"","machine":null}],)"
            R"("folded":{},"left_out":0})");

  // Chat messages are counted by table under folded and get no rows of their own.
  const auto messages = commit({{"records/chat_messages/m-1.json", "{}"}, {"records/chat_messages/m-2.json", "{}"}});
  EXPECT_EQ(dump_compact(commit_changes(messages)), R"({"rows":[],"folded":{"chat_messages":2},"left_out":0})");

  // One commit with a deletion, its tombstone and an edit. The title Second node has to come from
  // the parent commit, as the file is gone from this one, while the edited record shows its new
  // title.
  const auto deletion = commit({{"records/kb_nodes/n-2.json", std::nullopt},
                                {"tombstones/kb_nodes/n-2.json", "{}"},
                                {"records/kb_nodes/n-1.json", record_file("kb_nodes", "n-1", Json{{"id", "n-1"}, {"title", "Renamed"}})}});
  const auto deleted = commit_changes(deletion);
  ASSERT_EQ(deleted["rows"].size(), 2u);
  EXPECT_EQ(deleted["rows"][0]["kind"], "M");
  EXPECT_EQ(deleted["rows"][0]["title"], "Renamed");
  EXPECT_EQ(deleted["rows"][1]["kind"], "D");
  EXPECT_EQ(deleted["rows"][1]["title"], "Second node");
  // The tombstone is counted here and not listed as a row. The outer parentheses keep the comma in
  // the braces from splitting the macro's arguments.
  EXPECT_EQ(deleted["folded"], (Json{{"deleted kb_nodes", 1}}));

  // Files outside the records, tombstones and workspace folders are passed over in silence:
  // left_out stays 0 as well.
  const auto manifest_only = commit({{"manifest.json", "{\"format\":1}"}, {"README.md", "# notes"}});
  EXPECT_EQ(dump_compact(commit_changes(manifest_only)), R"({"rows":[],"folded":{},"left_out":0})");

  // No rename detection: a moved file is a deletion and an addition.
  testing::run_git(workdir(), {"mv", "workspace/notes.md", "workspace/moved.md"});
  // git mv has already staged the move, so there is nothing left to write.
  const auto moved = commit({});
  const auto rename = commit_changes(moved);
  ASSERT_EQ(rename["rows"].size(), 2u);
  EXPECT_EQ(rename["rows"][0]["kind"], "A");
  EXPECT_EQ(rename["rows"][0]["id"], "moved.md");
  EXPECT_EQ(rename["rows"][1]["kind"], "D");
  EXPECT_EQ(rename["rows"][1]["id"], "notes.md");
}

TEST_F(RepositoryViewsTest, ACommitIdIsExactlyFortyDigits) {
  init();
  const auto id = commit({{"a.txt", "a"}});
  const std::string not_an_id = "That is not a commit id: a commit id is 40 hexadecimal digits.";
  // The bad ids are made from a real one, so a lookup that accepted short ids or trimmed spaces
  // would find the commit and fail the test.
  const std::pair<std::string, std::string> malformed[] = {
      {"one digit too many", id + "0"},
      {"one digit short", id.substr(0, 39)},
      {"a short id as git prints it", id.substr(0, 7)},
      {"a letter that is no digit", id.substr(0, 39) + "g"},
      {"white space around it", " " + id},
      {"nothing", ""},
  };
  for (const auto& [story, text] : malformed)
    EXPECT_EQ(error("git_sync_commit_changes", Json{{"org_id", kPersonal}, {"commit", text}}), not_an_id) << story;
  // Forty valid digits pass the check of the form, so this error comes from the search for the
  // commit.
  const auto unknown = error("git_sync_commit_changes", Json{{"org_id", kPersonal}, {"commit", std::string(40, '1')}});
  EXPECT_NE(unknown.find("not found"), std::string::npos) << unknown;
  std::string capitals = id;
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Capital digits name the same commit. The answer is empty because a.txt lies in no folder that
  // is shown; what counts is that the call succeeds.
  EXPECT_EQ(dump_compact(commit_changes(capitals)), R"({"rows":[],"folded":{},"left_out":0})");
  EXPECT_EQ(error("git_sync_commit_changes", Json{{"org_id", kPersonal}}),
            "invalid args `args` for command `git_sync_commit_changes`: missing field `commit`");
}

// ---- history

TEST_F(RepositoryViewsTest, HistoryOfASpaceWithoutCommits) {
  // No repository at all and a repository without commits both give an empty list, not an error.
  EXPECT_EQ(history(), Json::array());
  init();
  EXPECT_EQ(history(), Json::array());
}

TEST_F(RepositoryViewsTest, HistoryLimitsAndEntries) {
  init();
  commit({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}, "Zelt sync from Lab: first");
  // With the first commit this makes 25, more than the default limit of 20. Each step rewrites
  // a.txt alone, so its files_changed is 1.
  for (int i = 0; i < 24; ++i) commit({{"a.txt", fmt::format("a{}", i)}}, fmt::format("step {}", i));
  // No limit gives 20 entries, 0 is raised to 1, and 1000 gives the 25 there are.
  const std::pair<Json, std::size_t> limits[] = {
      {Json::object(), 20}, {Json{{"limit", 0}}, 1}, {Json{{"limit", 1000}}, 25}, {Json{{"limit", 3}}, 3}};
  for (const auto& [extra, n] : limits) EXPECT_EQ(history(extra).size(), n) << extra.dump();

  // Commits of the same second come in any order: the first one is found by its message.
  const auto all = history(Json{{"limit", 1000}});
  const auto oldest = std::find_if(all.begin(), all.end(),
                                   [](const Json& e) { return e["message"] == "Zelt sync from Lab: first"; });
  ASSERT_NE(oldest, all.end());
  EXPECT_EQ((*oldest)["files_changed"], 3);
  EXPECT_EQ((*oldest)["id"].get<std::string>().size(), 40u);
  EXPECT_EQ((*oldest)["time"].get<std::string>().size(), 20u);
  for (const auto& entry : all)
    if (entry["message"] != "Zelt sync from Lab: first") EXPECT_EQ(entry["files_changed"], 1);
  std::vector<std::string> keys;
  // The keys are collected in the order of the answer, so the comparison below checks their order
  // as well as their names.
  for (auto it = all[0].begin(); it != all[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "machine", "time", "message", "files_changed"}));
}

TEST_F(RepositoryViewsTest, HistoryAuthorsAndMerges) {
  init();
  const auto base = commit({{"a.txt", "a"}});
  testing::run_git(workdir(), {"checkout", "--quiet", "-b", "side"});
  commit({{"b.txt", "b"}, {"c.txt", "c"}});
  testing::run_git(workdir(), {"checkout", "--quiet", "main"});
  // main gets a commit of its own after the branch, so the merge cannot be a fast-forward and
  // makes a commit with two parents.
  commit({{"a.txt", "a2"}});
  testing::run_git(workdir(), {"merge", "--quiet", "--no-edit", "side"});
  // The prefix "Zelt on " stands twice in the author's name, and both have to go to leave Lab. The
  // next commit has an author without it, whose name is shown whole.
  testing::run_git(workdir(), {"commit", "--quiet", "--allow-empty", "--author=Zelt on Zelt on Lab <l@x.invalid>",
                               "-m", "twice prefixed"});
  testing::run_git(workdir(), {"commit", "--quiet", "--allow-empty", "--author=Ann Person <ann@x.invalid>", "-m",
                               "by hand\n\nwith a body"});
  const auto entries = history();
  ASSERT_GE(entries.size(), 5u);
  // The newest commit can be read by position because the others are its ancestors. The rest are
  // searched for, since commits of the same second have no fixed order.
  EXPECT_EQ(entries[0]["machine"], "Ann Person");
  // Just the first line of the message is shown; the body after the blank line is left out.
  EXPECT_EQ(entries[0]["message"], "by hand");
  const auto prefixed = std::find_if(entries.begin(), entries.end(),
                                     [](const Json& e) { return e["message"] == "twice prefixed"; });
  ASSERT_NE(prefixed, entries.end());
  EXPECT_EQ((*prefixed)["machine"], "Lab");
  const auto merge = std::find_if(entries.begin(), entries.end(),
                                  [](const Json& e) { return e["message"].get<std::string>().starts_with("Merge"); });
  ASSERT_NE(merge, entries.end());
  EXPECT_EQ((*merge)["files_changed"], 2);  // b.txt and c.txt, against its first parent
  // The commit made before the branch is still reached through the merge.
  EXPECT_NE(std::find_if(entries.begin(), entries.end(), [&](const Json& e) { return e["id"] == base; }),
            entries.end());
}

TEST_F(RepositoryViewsTest, AWalkErrorEndsTheHistory) {
  init();
  // git keeps a new commit as a loose object, in a folder named by the first two digits of its id
  // and a file named by the other 38. That lets the test remove it by path.
  const auto first = commit({{"a.txt", "1"}});
  commit({{"a.txt", "2"}});
  const auto last = commit({{"a.txt", "3"}});
  // The first commit's object goes missing: the walk fails when it reaches it.
  fs::remove(workdir() / ".git" / "objects" / first.substr(0, 2) / first.substr(2));
  // The walk fails on its way and ends there: the answer is what it read before.
  const auto entries = history();
  ASSERT_TRUE(entries.is_array());
  // Fewer than the three commits made, with no lower bound: how many are read before the walk
  // fails is left open, and an empty list passes too.
  EXPECT_LT(entries.size(), 3u);
  for (const auto& entry : entries) EXPECT_NE(entry["id"], first);
  (void)last;
}

}  // namespace
}  // namespace zelt
