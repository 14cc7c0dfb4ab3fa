// Staging and checkout skip libgit2's filters only where Zelt's own
// ".gitattributes" is all there is: the index entries, blobs and working-tree
// bytes must be what libgit2 with its filters makes, under Zelt's attributes
// and under anyone else's.
#include <gtest/gtest.h>

#include <git2.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "git_sync/repository/plain_attributes.h"
#include "git_sync/repository/worktree_status.h"
#include "git_sync/repository_fixture.h"

namespace zelt {
namespace {

using namespace git_sync;
using testing::LocalRepository;
using testing::RepositoryPair;
using testing::TempDir;

using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Every field of an index entry, the file's status ones included.
using EntryFields = std::tuple<std::string, std::string, unsigned, std::uint32_t, std::int32_t, std::uint32_t,
                               std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                               std::uint32_t, std::uint16_t, std::uint16_t>;

// Copies each entry out, since the pointers that libgit2 hands back belong to the index and don't
// outlive its clearing. The entries come in the index's own order, so two lists can be compared as
// they stand.
std::vector<EntryFields> entries_of(git_index* index) {
  std::vector<EntryFields> out;
  for (std::size_t i = 0, n = git_index_entrycount(index); i < n; ++i) {
    const git_index_entry* e = git_index_get_byindex(index, i);
    out.emplace_back(e->path, oid_text(e->id), e->mode, e->file_size, e->ctime.seconds, e->ctime.nanoseconds,
                     e->mtime.seconds, e->mtime.nanoseconds, e->dev, e->ino, e->uid, e->gid, e->flags,
                     e->flags_extended);
  }
  return out;
}

std::string blob_text(git_repository* repo, const std::string& id) {
  const auto oid = parse_oid(id);
  git_blob* raw = nullptr;
  check_git(git_blob_lookup(&raw, repo, &*oid));
  const Blob blob(raw);
  return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())), git_blob_rawsize(blob.get()));
}

// The value goes to the repository's own configuration, so the setting ends with the test's
// temporary folder and doesn't reach the user's settings.
void set_config(git_repository* repo, const char* name, const std::string& value) {
  git_config* raw = nullptr;
  check_git(git_repository_config(&raw, repo));
  const Config config(raw);
  check_git(git_config_set_string(config.get(), name, value.c_str()));
}

// Stages the same files twice, first through WorktreeChanges and then through libgit2's own
// git_index_add_bypath, and wants identical entries. The expected blob bytes are written out as
// well, as two equal lists alone wouldn't show which conversion took place.
TEST(PlainAttributes, StagingGivesTheEntriesAndBlobsLibgit2sFiltersGiveUnderEveryKindOfAttributes) {
  struct Case {
    const char* story;
    std::function<void(const LocalRepository&, const TempDir&)> attributes;
    // What only_zelt_attributes answers before staging. True doesn't promise that no file needs a
    // filter: with a new docs/.gitattributes the answer is true, yet docs/a.txt must still be
    // stored with LF, so staging has to notice that file by itself.
    bool only_zelts;
    Files files;
    // Blob bytes expected for some of the staged paths.
    std::map<std::string, std::string> blobs;
  };
  const auto none = [](const LocalRepository&, const TempDir&) {};
  // The explicit length 5 in docs/b.txt counts x, CR, y, nul and z; without it the string would
  // end at the nul, after 3 bytes.
  const std::vector<Case> cases = {
      {"Zelt's attributes: CRLF, a lone CR, a nul byte and an executable go in as they are",
       none,
       true,
       {{"records/kb_nodes/A.json", "{\r\n  \"id\": \"A\"\r\n}\r\n"}, {"docs/b.txt", std::string("x\ry\0z", 5)},
        {"tools/run.sh", "#!/bin/sh\r\necho $Id: kept $\r\n"}},
       {{"records/kb_nodes/A.json", "{\r\n  \"id\": \"A\"\r\n}\r\n"},
        {"docs/b.txt", std::string("x\ry\0z", 5)},
        {"tools/run.sh", "#!/bin/sh\r\necho $Id: kept $\r\n"}}},
      {"a team's own .gitattributes asking for LF in the repository",
       [](const LocalRepository& local, const TempDir&) { local.write(".gitattributes", "* text eol=lf\n"); },
       false,
       {{"records/kb_nodes/A.json", "{\r\n}\r\n"}},
       {{"records/kb_nodes/A.json", "{\n}\n"}}},
      {"an attributes file in a folder beside Zelt's",
       [](const LocalRepository& local, const TempDir&) { local.write("docs/.gitattributes", "*.txt text\n"); },
       true,  // the folder's file is new: the status, not the index, shows it
       {{"docs/a.txt", "a\r\nb\r\n"}, {"records/kb_nodes/A.json", "{\r\n}\r\n"}},
       {{"docs/a.txt", "a\nb\n"}, {"records/kb_nodes/A.json", "{\r\n}\r\n"}}},
      {"the repository's info/attributes",
       [](const LocalRepository& local, const TempDir&) { local.write(".git/info/attributes", "*.json text\n"); },
       false,
       {{"records/kb_nodes/A.json", "{\r\n}\r\n"}},
       {{"records/kb_nodes/A.json", "{\n}\n"}}},
      {"an attributes file named by core.attributesfile, asking for ident",
       [](const LocalRepository& local, const TempDir& tmp) {
         // This file lies outside the working tree, so neither the index nor the status of the
         // repository shows it. The configuration is the one place that leads to it.
         write_file_atomic(tmp / "attributes", "*.json ident\n");
         set_config(local.repo.get(), "core.attributesfile", (tmp / "attributes").string());
       },
       false,
       {{"records/kb_nodes/A.json", "{\"rev\": \"$Id: old $\"}\n"}},
       {{"records/kb_nodes/A.json", "{\"rev\": \"$Id$\"}\n"}}},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    LocalRepository local(tmp / "sync", (tmp / "origin.git").string());
    // Written before the case adds its own attributes, so a case that writes ".gitattributes"
    // replaces Zelt's file, while the others add to it.
    write_gitattributes(local.workdir);
    c.attributes(local, tmp);
    // Opened again: the attributes file named in the configuration is read once per repository.
    local.repo = open_repository(local.workdir);
    for (const auto& [path, bytes] : c.files) local.write(path, *bytes);
    // The executable bit must be set before staging, as the mode in the index entry is taken from
    // the file.
    if (local.has("tools/run.sh")) std::filesystem::permissions(local.workdir / "tools/run.sh",
                                                               std::filesystem::perms::owner_exec,
                                                               std::filesystem::perm_options::add);
    // Asked while docs/.gitattributes is not yet staged; the answer expected for that case depends
    // on this.
    EXPECT_EQ(only_zelt_attributes(local.repo.get()), c.only_zelts) << c.story;

    git_index* raw = nullptr;
    ASSERT_EQ(git_repository_index(&raw, local.repo.get()), 0);
    const Index index(raw);
    WorktreeChanges(local.repo.get()).stage(index.get());
    const auto staged = entries_of(index.get());
    // Emptied so that libgit2 makes each entry anew from the file on disk. The files aren't
    // touched between the two rounds, so times, inode and size must agree as well as the blob ids.
    ASSERT_EQ(git_index_clear(index.get()), 0);
    for (const auto& entry : staged) ASSERT_EQ(git_index_add_bypath(index.get(), std::get<0>(entry).c_str()), 0);
    EXPECT_EQ(staged, entries_of(index.get())) << c.story;

    for (const auto& [path, bytes] : c.blobs) {
      const git_index_entry* entry = git_index_get_bypath(index.get(), path.c_str(), 0);
      ASSERT_TRUE(entry) << c.story << ": " << path;
      EXPECT_EQ(blob_text(local.repo.get(), oid_text(entry->id)), bytes) << c.story << ": " << path;
    }
    if (local.has("tools/run.sh"))
      EXPECT_EQ(git_index_get_bypath(index.get(), "tools/run.sh", 0)->mode, 0100755u) << c.story;
  }
}

// The counterpart for checkout: the bytes that a merge writes to disk must follow the attributes
// in force, whether or not the filters were skipped.
TEST(PlainAttributes, APullWritesTheBytesLibgit2sFiltersWriteUnderEveryKindOfAttributes) {
  const std::string zelts(kGitattributes);
  struct Case {
    const char* story;
    Files incoming;
    bool diverged;  // this computer committed first: a merge, not a fast-forward
    bool unfiltered;
    std::map<std::string, std::string> on_disk;
  };
  // Under eol=crlf the stored "{\n}\n" must reach the disk as "{\r\n}\r\n". In the last case the
  // rule covers *.txt alone: docs/a.txt is converted, while A.json already holds CRLF and arrives
  // as it is stored.
  const std::vector<Case> cases = {
      {"Zelt's attributes: CRLF and a lone CR arrive as they are",
       {{".gitattributes", zelts}, {"records/kb_nodes/A.json", "{\r\n}\r\n"}, {"docs/b.txt", "x\ry"}},
       false,
       true,
       {{"records/kb_nodes/A.json", "{\r\n}\r\n"}, {"docs/b.txt", "x\ry"}}},
      {"Zelt's attributes, merged into this computer's own commit",
       {{".gitattributes", zelts}, {"records/kb_nodes/A.json", "{\r\n}\r\n"}},
       true,
       true,
       {{"records/kb_nodes/A.json", "{\r\n}\r\n"}, {"records/kb_nodes/L.json", "{\"local\": true}\r\n"}}},
      {"a teammate's tree without any .gitattributes",
       {{"records/kb_nodes/A.json", "{\r\n}\r\n"}},
       false,
       true,
       {{"records/kb_nodes/A.json", "{\r\n}\r\n"}}},
      {"a team's own .gitattributes asking for CRLF on disk",
       {{".gitattributes", "* text eol=crlf\n"}, {"records/kb_nodes/A.json", "{\n}\n"}},
       false,
       false,
       {{"records/kb_nodes/A.json", "{\r\n}\r\n"}}},
      {"an attributes file in a folder beside Zelt's",
       {{".gitattributes", zelts}, {"docs/.gitattributes", "*.txt text eol=crlf\n"}, {"docs/a.txt", "a\nb\n"},
        {"records/kb_nodes/A.json", "{\r\n}\r\n"}},
       false,
       false,
       {{"docs/a.txt", "a\r\nb\r\n"}, {"records/kb_nodes/A.json", "{\r\n}\r\n"}}},
  };
  for (const auto& c : cases) {
    RepositoryPair pair;
    auto& local = pair.local;
    // Zelt's file is on disk before anything is fetched, so a teammate's tree without a
    // ".gitattributes" still counts as being under Zelt's attributes.
    write_gitattributes(local.workdir);
    if (c.diverged) {
      // The seed gives both sides a common ancestor. The local commit is then made on top of it,
      // and the teammate's next commit makes the histories diverge.
      pair.other.commit({{"seed.txt", "seed"}}, "Zelt sync from Other laptop: seed");
      pair.other.push();
      ASSERT_EQ(local.pull().merged, "fast-forward") << c.story;
      local.write("records/kb_nodes/L.json", "{\"local\": true}\r\n");
      ASSERT_TRUE(local.commit()) << c.story;
    }
    pair.other.commit(c.incoming, "Zelt sync from Other laptop: first");
    pair.other.push();

    // Fetch and merge are called one after the other here, not as a pull, so that the incoming
    // tree can be put to the check before the merge changes the working tree.
    const auto tip = local.fetch();
    ASSERT_TRUE(tip) << c.story;
    const auto tree = commit_tree(lookup_commit(local.repo.get(), *tip).get());
    EXPECT_EQ(checkout_keeps_zelt_attributes(local.repo.get(), tree.get()), c.unfiltered) << c.story;
    EXPECT_EQ(local.merge(*tip).merged, c.diverged ? "merge" : "fast-forward") << c.story;

    // The right bytes on disk aren't enough: if the index entry didn't match them, the next sync
    // would see an edit nobody made. Just the case's own paths are looked up, since a tree without
    // ".gitattributes" leaves Zelt's file on disk with no counterpart in it.
    const auto changed = list_changed_paths(local.repo.get());
    for (const auto& [path, bytes] : c.on_disk) {
      EXPECT_EQ(local.read(path), bytes) << c.story << ": " << path;
      EXPECT_EQ(std::count(changed.begin(), changed.end(), path), 0) << c.story << ": the index matches " << path;
    }
  }
}

}  // namespace
}  // namespace zelt
