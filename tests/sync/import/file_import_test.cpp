/*
 * Exercises how files from an incoming tree reach a local data directory, using real files in
 * temporary folders and a real database. Bundle files are copied only where nothing is present
 * locally, while workspace files are decided by comparing the incoming bytes, the local bytes and
 * the stamp stored in sync_seen. The fixture holds one computer and one tree: a test fills both,
 * runs an import, then reads the files, the report's counters and the stored stamps. Smaller tests
 * cover the name rules, split files and document hashes that the import relies on.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/error.h"
#include "core/files.h"
#include "core/sha256.h"
#include "support/test_core.h"
#include "sync/export/change_stamps.h"
#include "sync/space/database_runner.h"
#include "sync/export/document_hashes.h"
#include "sync/import/file_import.h"
#include "sync/tables/file_names.h"
#include "sync/tree/split_files.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, const std::string& bytes) {
  create_dirs(path.parent_path());
  write_file_atomic(path, bytes);
}

// Sets access and modification time to a whole second, so a test can write the matching
// millisecond stamp by hand: 1'700'000'000 becomes 1700000000000. A failed ASSERT returns from
// this helper only, and the calling test goes on.
void set_mtime(const fs::path& p, std::int64_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// A computer (a set-up data directory) and an incoming tree.
struct Incoming {
  Incoming() {
    t.setup();
    create_dirs(tree);
    context.space_id = "org-1";
    context.machine_id = "m-1";
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
  }
  fs::path local(const std::string& rel) const { return t.data_dir / rel; }
  fs::path ws(const std::string& rel) const { return t.data_dir / "workspace" / "org-1" / rel; }
  void in_tree(const std::string& rel, const std::string& bytes) { put(tree / rel, bytes); }
  std::string read(const fs::path& p) const { return read_file_or_throw(p); }
  // Adds to the same report on each call, so a test that imports twice must reset the report first
  // if it wants the counts of the second run alone.
  void import_workspace(const std::string& label = "Lab Mac") {
    db::with_database(t->database(), [&](db::Connection& conn) {
      import_workspace_files(conn, tree, context, label, report);
    });
  }
  // Records the local file as synced, as an earlier import or export would.
  void seen(const std::string& rel, const std::string& stamp) {
    db::with_database(t->database(), [&](db::Connection& conn) {
      conn.run("INSERT OR REPLACE INTO sync_seen (table_name, record_id, ts, space_id) VALUES ('workspace', ?1, ?2, "
               "'org-1')",
               {db::Value(rel), db::Value(stamp)});
    });
  }
  // Empty when the path has no row, which is how the tests see that a stamp was dropped.
  std::optional<std::string> seen_stamp(const std::string& rel) {
    return db::with_database(t->database(), [&](db::Connection& conn) {
      return conn.query_text("SELECT ts FROM sync_seen WHERE table_name = 'workspace' AND record_id = ?1",
                             {db::Value(rel)});
    });
  }

  zelt::testing::TestCore t;
  // Must be declared before tree, whose initializer uses it; members are initialized in the order
  // of their declaration.
  zelt::testing::TempDir dir;
  fs::path tree = dir / "tree";
  ImportContext context;
  ImportReport report;
};

TEST(FileImportTest, PartNamesCollapse) {
  // The two parts and the parts.json of a.pdf become one name, and the repeated b is listed once,
  // in order of first appearance. A part suffix needs exactly three digits, so -0001, -01 and -00a
  // stay as they are, and so does .parts.json with no name in front of it.
  EXPECT_EQ(collapse_part_names({"a.pdf.part-000", "a.pdf.part-001", "a.pdf.parts.json", "b", "x.part-0001",
                                 "y.part-01", "z.part-00a", ".parts.json", "b"}),
            (std::vector<std::string>{"a.pdf", "b", "x.part-0001", "y.part-01", "z.part-00a", ".parts.json"}));
}

TEST(FileImportTest, SafeNamesFromATree) {
  struct Case {
    std::string rest;
    bool bundle;
    bool workspace;
  };
  // The two rules differ both ways. Names that Windows reserves or cannot keep, such as CON.txt,
  // nul or a trailing dot, are refused for bundle files but allowed in a workspace. A .git or
  // .zelt component at any depth is refused in a workspace but allowed in a bundle. The match is
  // on the whole component, so .gitignore and repo.git pass. Traversal, absolute paths, empty
  // components, backslashes and colons fail both.
  const Case cases[] = {
      {"manual.pdf", true, true},
      {"d-1/sub/page.png", true, true},
      {"../../etc/x", false, false},
      {"d-1/../x", false, false},
      {"./x", false, false},
      {"a//b", false, false},
      {"", false, false},
      {"/etc/passwd", false, false},
      {"a\\b", false, false},
      {"c:x", false, false},
      {"CON.txt", false, true},
      {"d-1/nul", false, true},
      {"ends-in-dot.", false, true},
      {".git/config", true, false},
      {".zelt/state", true, false},
      {"sub/.git/config", true, false},
      {".git", true, false},
      {"tools/.git", true, false},
      {"a/.zelt/x", true, false},
      {".gitignore", true, true},
      {"repo.git/x", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_safe_bundle_name(c.rest), c.bundle) << c.rest;
    EXPECT_EQ(is_safe_workspace_path(c.rest), c.workspace) << c.rest;
  }
  EXPECT_EQ(unsafe_path_warning("files/figures/../../etc/x"),
            "Skipped an unsafe path in the bundle: files/figures/../../etc/x");
}

TEST(FileImportTest, SplitFilesReadBack) {
  zelt::testing::TempDir dir;
  // The size is the sum of the parts, 3 + 3 = 6, and the copy returns the number of bytes written.
  put(dir / "f.bin.parts.json", R"({"parts":2,"size":6})");
  put(dir / "f.bin.part-000", "abc");
  put(dir / "f.bin.part-001", "def");
  EXPECT_EQ(read_split_file(dir.path(), "f.bin"), "abcdef");
  EXPECT_EQ(copy_split_file_to(dir.path(), "f.bin", dir / "out", "sub/f.bin"), 6u);
  EXPECT_EQ(read_file_or_throw(dir / "out" / "sub" / "f.bin"), "abcdef");
  // The copy must leave no partial file beside the finished one.
  EXPECT_FALSE(fs::exists(dir / "out" / "sub" / "f.bin.zelt-partial"));

  // With zero parts the result is an empty file, and the stated size of 9 does not turn it into an
  // error.
  put(dir / "zero.parts.json", R"({"parts":0,"size":9})");
  EXPECT_EQ(read_split_file(dir.path(), "zero"), "");
  EXPECT_EQ(copy_split_file_to(dir.path(), "zero", dir / "out", "zero"), 0u);
  EXPECT_EQ(read_file_or_throw(dir / "out" / "zero"), "");

  // Two parts are promised but only the first exists, so reading throws instead of returning the
  // shortened abc.
  put(dir / "gap.parts.json", R"({"parts":2,"size":6})");
  put(dir / "gap.part-000", "abc");
  EXPECT_THROW(read_split_file(dir.path(), "gap"), AppError);
  put(dir / "bad.parts.json", "{");
  EXPECT_THROW(read_split_file(dir.path(), "bad"), AppError);
  // Without a parts.json the name is read as an ordinary file.
  put(dir / "whole", "w");
  EXPECT_EQ(read_split_file(dir.path(), "whole"), "w");
}

TEST(FileImportTest, BundleFilesAreCopiedUnlessPresent) {
  Incoming in;
  in.in_tree("files/documents/manual.pdf", "%PDF");
  in.in_tree("files/documents/sub/other.pdf", "%PDF2");
  in.in_tree("files/documents/existing.pdf", "theirs");
  in.in_tree("files/documents/CON.txt", "x");
  in.in_tree("files/documents/a:b.pdf", "x");
  in.in_tree("files/figures/d-1/page.png.parts.json", R"({"parts":2,"size":4})");
  in.in_tree("files/figures/d-1/page.png.part-000", "pn");
  in.in_tree("files/figures/d-1/page.png.part-001", "g!");
  in.in_tree("files/attachments/s-1/a-1/img.png", "img");
  put(in.dir / "secret", "outside");
  // The link in the tree is skipped without a warning, which is why the expected warnings below do
  // not list it.
  fs::create_symlink(in.dir / "secret", in.tree / "files/documents/link.pdf");
  put(in.local("documents/existing.pdf"), "mine");

  import_bundle_files(in.tree, in.context, in.report);
  EXPECT_EQ(in.read(in.local("documents/manual.pdf")), "%PDF");
  EXPECT_EQ(in.read(in.local("documents/sub/other.pdf")), "%PDF2");
  EXPECT_EQ(in.read(in.local("documents/existing.pdf")), "mine");
  EXPECT_EQ(in.read(in.local("figures/d-1/page.png")), "png!");
  // The tree's attachments folder has a different name locally, chat-attachments; documents and
  // figures keep theirs.
  EXPECT_EQ(in.read(in.local("chat-attachments/s-1/a-1/img.png")), "img");
  EXPECT_FALSE(fs::exists(fs::symlink_status(in.local("documents/link.pdf"))));
  EXPECT_FALSE(fs::exists(in.local("documents/CON.txt")));
  EXPECT_EQ(in.report.documents_copied, 2u);
  EXPECT_EQ(in.report.figures_copied, 1u);
  EXPECT_EQ(in.report.attachments_copied, 1u);
  EXPECT_EQ(in.report.files_present, 1u);
  // Vectors compare in order, so the import has to report these two in this sequence.
  EXPECT_EQ(in.report.warnings, (std::vector<std::string>{
                                    "Skipped an unsafe path in the bundle: files/documents/CON.txt",
                                    "Skipped an unsafe path in the bundle: files/documents/a:b.pdf",
                                }));
}

TEST(FileImportTest, BundleCopyNeverLeavesTheLocalFolder) {
  Incoming in;
  in.in_tree("files/figures/d-1/page.png", "png");
  // A link in the data directory where a figure folder would be.
  create_dirs(in.local("figures"));
  create_dirs(in.dir / "elsewhere");
  // The target path now passes through a link that leads out of the data directory. Writing
  // page.png would land in elsewhere; instead the file is counted as present and nothing is
  // written.
  fs::create_directory_symlink(in.dir / "elsewhere", in.local("figures/d-1"));
  import_bundle_files(in.tree, in.context, in.report);
  EXPECT_FALSE(fs::exists(in.dir / "elsewhere" / "page.png"));
  EXPECT_EQ(in.report.files_present, 1u);
}

TEST(FileImportTest, WorkspaceAddedUnchangedAndUpdated) {
  Incoming in;
  in.in_tree("workspace/new.md", "new");
  in.in_tree("workspace/same.md", "same");
  in.in_tree("workspace/edited-there.md", "their edit");
  in.in_tree("workspace/edited-here.md", "base");
  in.in_tree("workspace/.git/config", "x");
  put(in.ws("same.md"), "same");
  put(in.ws("edited-there.md"), "base");
  // The stamp matches the local file, so this side has not changed since the last sync and the
  // incoming edit may replace it.
  in.seen("edited-there.md", change_stamp(in.ws("edited-there.md"), "base"));
  put(in.ws("edited-here.md"), "my edit");
  // The recorded hash is that of the incoming text, so only the local side has changed. The local
  // edit stays and the file counts as unchanged, which together with same.md makes 2.
  in.seen("edited-here.md", "1|" + short_sha256_hex("base"));

  in.import_workspace();
  EXPECT_EQ(in.read(in.ws("new.md")), "new");
  EXPECT_EQ(in.read(in.ws("edited-there.md")), "their edit");
  EXPECT_EQ(in.read(in.ws("edited-here.md")), "my edit");
  EXPECT_EQ(in.report.workspace_added, 1u);
  EXPECT_EQ(in.report.workspace_updated, 1u);
  EXPECT_EQ(in.report.workspace_unchanged, 2u);
  EXPECT_EQ(in.report.workspace_kept_both, 0u);
  EXPECT_EQ(in.report.warnings,
            std::vector<std::string>{"Skipped an unsafe path in the bundle: workspace/.git/config"});
  EXPECT_EQ(in.seen_stamp("new.md"), change_stamp(in.ws("new.md"), "new"));
  // same.md had no row before. Equal bytes on both sides are enough to record it as synced,
  // although nothing was copied.
  EXPECT_EQ(in.seen_stamp("same.md"), change_stamp(in.ws("same.md"), "same"));
  EXPECT_EQ(in.seen_stamp("edited-there.md"), change_stamp(in.ws("edited-there.md"), "their edit"));
  EXPECT_EQ(in.seen_stamp("edited-here.md"), "1|" + short_sha256_hex("base"));  // no new row
}

TEST(FileImportTest, ASpaceIdThatNamesNoFolderTakesNoWorkspaceFiles) {
  Incoming in;
  // The space id is used as a folder name below workspace, so this one would resolve to elsewhere
  // in the data directory. The files are refused one by one, with the warning naming the path in
  // the tree, and not even the workspace folder is created.
  in.context.space_id = "../elsewhere";
  in.in_tree("workspace/a.md", "alpha");
  in.import_workspace();
  EXPECT_FALSE(fs::exists(in.local("elsewhere")));
  EXPECT_FALSE(fs::exists(in.local("workspace")));
  EXPECT_EQ(in.report.workspace_added, 0u);
  EXPECT_EQ(in.report.warnings, std::vector<std::string>{"Skipped an unsafe path in the bundle: workspace/a.md"});
}

TEST(FileImportTest, EditedOnBothSidesKeepsBoth) {
  Incoming in;
  put(in.ws("report.md"), "mine");
  put(in.ws("notes"), "mine");
  // The recorded hash matches neither mine nor theirs, so both sides have changed and neither text
  // may be lost.
  in.seen("report.md", "1|" + short_sha256_hex("base"));
  in.seen("notes", "1|" + short_sha256_hex("base"));
  in.in_tree("workspace/report.md", "theirs");
  in.in_tree("workspace/notes", "theirs");

  in.import_workspace();
  EXPECT_EQ(in.read(in.ws("report.md")), "mine");
  EXPECT_EQ(in.read(in.ws("report (Lab Mac).md")), "theirs");
  EXPECT_EQ(in.read(in.ws("notes (Lab Mac)")), "theirs");
  EXPECT_EQ(in.report.workspace_kept_both, 2u);

  // The same conflict again finds its copy; another one gets the next number.
  in.report = {};
  in.import_workspace();
  EXPECT_EQ(in.report.workspace_unchanged, 2u);
  // The name with the plain label is already taken by the earlier text, so this version gets the
  // number 2. The notes conflict still finds its copy, hence a kept-both count of 1.
  in.in_tree("workspace/report.md", "theirs again");
  in.report = {};
  in.import_workspace();
  EXPECT_EQ(in.read(in.ws("report (Lab Mac 2).md")), "theirs again");
  EXPECT_EQ(in.report.workspace_kept_both, 1u);

  // A slash in the label would create a folder, so it becomes a dash. No file with this label
  // exists yet, so the name carries no number.
  in.import_workspace("A/B");
  EXPECT_EQ(in.read(in.ws("report (A-B).md")), "theirs again");
}

TEST(FileImportTest, KeptBothNames) {
  EXPECT_EQ(kept_both_name("report.md", "Lab Mac", 1), "report (Lab Mac).md");
  EXPECT_EQ(kept_both_name("report.md", "Lab Mac", 2), "report (Lab Mac 2).md");
  EXPECT_EQ(kept_both_name("notes", "Lab Mac", 1), "notes (Lab Mac)");
  // Only the last extension is split off, and the leading dot of .bashrc does not start an
  // extension.
  EXPECT_EQ(kept_both_name("a.tar.gz", "L", 3), "a.tar (L 3).gz");
  EXPECT_EQ(kept_both_name(".bashrc", "L", 1), ".bashrc (L)");
  EXPECT_EQ(kept_both_label("A/B:C\\D"), "A-B-C-D");
  EXPECT_EQ(kept_both_label(std::string(100, 'x')), std::string(64, 'x'));
  // The limit is 64 characters, not bytes. "Büro " has 5 characters in 6 bytes, which leaves room
  // for 59 more, and the ü is not cut in half.
  EXPECT_EQ(kept_both_label("Büro " + std::string(70, 'y')).size(), std::string("Büro ").size() + 59);
}

TEST(FileImportTest, RepositoryRemovesFilesDeletedElsewhere) {
  Incoming in;
  in.context.repository = true;
  put(in.ws("gone.md"), "old");
  put(in.ws("edited.md"), "edited since");
  put(in.ws("kept.md"), "kept");
  set_mtime(in.ws("gone.md"), 1'700'000'000);
  // Time and hash both match the local file, so it is unedited since the sync. Its absence from
  // the tree then means it was deleted elsewhere, and it is removed here.
  in.seen("gone.md", "1700000000000|" + short_sha256_hex("old"));
  // The local text is now "edited since", so its hash differs from the recorded one. The file
  // stays, but its row goes, as it is no longer known to the other side.
  in.seen("edited.md", "1600000000000|" + short_sha256_hex("edited"));
  // A stored path that leads out of the workspace only loses its row.
  in.seen("../outside.md", "1|x");
  in.in_tree("workspace/kept.md", "kept");

  in.import_workspace();
  EXPECT_FALSE(fs::exists(in.ws("gone.md")));
  EXPECT_TRUE(fs::exists(in.ws("edited.md")));
  EXPECT_EQ(in.report.workspace_removed, 1u);
  EXPECT_FALSE(in.seen_stamp("gone.md"));
  EXPECT_FALSE(in.seen_stamp("edited.md"));
  EXPECT_FALSE(in.seen_stamp("../outside.md"));
  EXPECT_TRUE(in.seen_stamp("kept.md"));

  // A bundle never removes local files.
  Incoming bundle;
  put(bundle.ws("gone.md"), "old");
  set_mtime(bundle.ws("gone.md"), 1'700'000'000);
  bundle.seen("gone.md", "1700000000000|x");
  bundle.import_workspace();
  EXPECT_TRUE(fs::exists(bundle.ws("gone.md")));
}

TEST(FileImportTest, LinksAreNeverFollowed) {
  Incoming in;
  put(in.dir / "secret.txt", "secret");
  // In the tree: a link to a local file. Locally: a link where a file would go.
  create_dirs(in.tree / "workspace");
  fs::create_symlink(in.dir / "secret.txt", in.tree / "workspace/stolen.md");
  in.in_tree("workspace/target.md", "theirs");
  // The workspace folder must exist first, since creating a link does not create its parent
  // folders.
  create_dirs(in.ws(""));
  fs::create_symlink(in.dir / "secret.txt", in.ws("target.md"));

  in.import_workspace();
  // symlink_status looks at the link itself, so a copied link would be noticed even if its target
  // were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(in.ws("stolen.md"))));
  EXPECT_EQ(in.read(in.dir / "secret.txt"), "secret");
  EXPECT_TRUE(fs::is_symlink(in.ws("target.md")));
  // A link standing where a local file would go does produce a warning, unlike the link inside the
  // tree.
  EXPECT_EQ(in.report.warnings, std::vector<std::string>{"Skipped an unsafe path in the bundle: workspace/target.md"});
}

TEST(FileImportTest, HashesOfUnhashedDocuments) {
  zelt::testing::TestCore t;
  t.setup();
  put(t.data_dir / "documents" / "manual.pdf", "%PDF");
  db::with_database(t->database(), [](db::Connection& c) {
    // d-1 has no hash and a stale path, but its filename exists in the documents folder. d-2 has
    // no file to read and keeps its empty hash. d-3 already has a hash, which must not be
    // recomputed although its file is there. So the expected count is 1.
    c.exec_batch(R"sql(
      INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, file_hash)
        VALUES ('d-1', 'org-1', 'manual.pdf', 'M', 'application/pdf', '/moved/away/manual.pdf', 4, 'user-1', NULL),
               ('d-2', 'org-1', 'lost.pdf', 'L', 'application/pdf', '/nowhere/lost.pdf', 4, 'user-1', ''),
               ('d-3', 'org-1', 'manual.pdf', 'M', 'application/pdf', 'manual.pdf', 4, 'user-1', 'kept');
    )sql");
  });
  DatabaseRunner runner(t->database());
  EXPECT_EQ(hash_unhashed_documents(runner, t.data_dir, "org-1"), 1u);
  auto digest = sha256("%PDF");
  auto hashes = db::with_database(t->database(), [](db::Connection& c) {
    std::vector<std::string> out;
    // The coalesce keeps a NULL apart from an empty string in the result.
    c.for_each("SELECT coalesce(file_hash, 'NULL') FROM kb_documents ORDER BY id", {},
               [&](db::Statement& s) { out.push_back(s.text(0)); });
    return out;
  });
  EXPECT_EQ(hashes, (std::vector<std::string>{hex_lower(digest.data(), digest.size()), "", "kept"}));
}

}  // namespace
}  // namespace zelt::sync
