/*
 * Checks what decides whether an incoming tree may be imported: its manifest.json, an optional
 * space.json, and how both compare with the local context. The fixture writes these files into a
 * temporary tree and turns a refusal into its text, so one test can walk through the checks by
 * replacing one file at a time. Trees that pass yield a report filled from the manifest, with
 * warnings that do not stop the import. The version comparison behind one of those warnings is
 * tested on its own at the end.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/files.h"
#include "sync/import/import_checks.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

// The defaults describe a bundle that passes without warnings: the same space and version as
// context(), but another machine. Each test changes only the argument it is about.
Manifest manifest(std::uint32_t format = 2, std::string org = "team-1", std::string machine = "m-other",
                  std::string version = "0.3.4") {
  Manifest m;
  m.format = format;
  m.app_version = std::move(version);
  m.org_id = std::move(org);
  m.machine = {std::move(machine), "Lab Mac", "2026-01-01T00:00:00.000Z"};
  m.exported_at = "2026-03-01T09:00:00.000Z";
  m.counts = {{"records", 3}};
  return m;
}

SpaceFile space(std::uint32_t format = 1, std::string id = "team-1") {
  return SpaceFile{format, std::move(id), "Team", "user-1", "2026-01-01T00:00:00.000Z"};
}

struct ImportChecksTest : ::testing::Test {
  void put(std::string_view rel, std::string_view text) { write_file_atomic(tree.path() / rel, text); }
  ImportContext context(bool repository = false) {
    ImportContext c;
    c.space_id = "team-1";
    c.machine_id = "m-here";
    c.app_version = "0.3.4";
    c.repository = repository;
    return c;
  }
  // The refusal's text, or "" when the check passed.
  std::string refusal(bool repository = false) {
    try {
      check_import_source(tree.path(), context(repository));
      return "";
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Other);
      return e.display();
    }
  }
  testing::TempDir tree;
};

TEST_F(ImportChecksTest, Refusals) {
  EXPECT_EQ(refusal(), "Not a Zelt bundle: manifest.json is missing");
  create_dirs(tree.path() / "manifest.json");
  EXPECT_EQ(refusal(), "Not a Zelt bundle: manifest.json is missing");  // a folder of that name
  std::filesystem::remove(tree.path() / "manifest.json");

  put("manifest.json", R"({"format":2,"app_version":"1","org_id":"team-1",
    "machine":{"id":"m","name":"n","created_at":"c"},"exported_at":"e"})");
  // rfind with position 0 tests for a prefix, so the parser's own wording after it is left open.
  EXPECT_EQ(refusal().rfind("Not a Zelt bundle: manifest.json is unreadable (missing field `counts`", 0), 0u)
      << refusal();
  // Counts cannot be negative, so -1 makes the whole manifest unreadable.
  put("manifest.json", R"({"format":2,"app_version":"1","org_id":"team-1","machine":{"id":"m","name":"n",
    "created_at":"c"},"exported_at":"e","counts":{"records":-1}})");
  EXPECT_EQ(refusal().rfind("Not a Zelt bundle: manifest.json is unreadable (", 0), 0u);

  // The format is looked at before the space.
  put("manifest.json", write_manifest_json(manifest(4, "team-2")));
  EXPECT_EQ(refusal(), "This bundle was made by a newer Zelt (format 4). Update Zelt, then import it.");
  // Format 3 is accepted, so the wrong organization now shows; with format 4 the same organization
  // was not reached.
  put("manifest.json", write_manifest_json(manifest(3, "team-2")));
  EXPECT_EQ(refusal(), "This bundle belongs to a different organization and cannot be imported here.");

  put("manifest.json", write_manifest_json(manifest(3)));
  EXPECT_EQ(refusal(), "");  // no space.json: a bundle of a personal space
  put("space.json", "{\"format\":1}");
  EXPECT_EQ(refusal().rfind("The repository's space.json is unreadable: missing field `space_id`", 0), 0u)
      << refusal();
  put("space.json", write_space_json(space(2)));
  EXPECT_EQ(refusal(), "This repository was made by a newer Zelt (space format 2). Update Zelt, then sync.");
  // The manifest still names team-1, so this refusal comes from the id in space.json alone.
  put("space.json", write_space_json(space(1, "team-9")));
  EXPECT_EQ(refusal(true), "This repository belongs to another team space and cannot be synced here.");
  put("space.json", write_space_json(space()));
  EXPECT_EQ(refusal(true), "");
}

TEST_F(ImportChecksTest, ExtraManifestMembersAreIgnored) {
  // Unknown members are skipped both at the top level and inside machine, and an empty counts
  // object is enough.
  put("manifest.json", R"({"format":1,"app_version":"0.3.4","org_id":"team-1","future":[1],
    "machine":{"id":"m","name":"n","created_at":"c","os":"x"},"exported_at":"e","counts":{}})");
  EXPECT_EQ(read_manifest(tree.path()).machine.id, "m");
}

TEST_F(ImportChecksTest, StartsTheReportWithItsWarnings) {
  put("manifest.json", write_manifest_json(manifest(2, "team-1", "m-other")));
  auto report = check_import_source(tree.path(), context());
  EXPECT_EQ(report.bundle.format, 2u);
  EXPECT_EQ(report.bundle.app_version, "0.3.4");
  EXPECT_EQ(report.bundle.org_id, "team-1");
  EXPECT_EQ(report.bundle.machine_id, "m-other");
  EXPECT_EQ(report.bundle.machine_name, "Lab Mac");
  EXPECT_EQ(report.bundle.exported_at, "2026-03-01T09:00:00.000Z");
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(report.inserted, 0u);

  // The machine id now equals the one in context(). That earns a warning for a bundle but none for
  // a repository, as the third check shows.
  put("manifest.json", write_manifest_json(manifest(2, "team-1", "m-here")));
  EXPECT_EQ(check_import_source(tree.path(), context()).warnings,
            std::vector<std::string>{"This bundle was exported from this same machine."});
  EXPECT_TRUE(check_import_source(tree.path(), context(true)).warnings.empty());

  // 0.4 is newer than 0.3.4 because the second piece decides, 4 against 3. Both warnings apply,
  // and their order is fixed.
  put("manifest.json", write_manifest_json(manifest(2, "team-1", "m-here", "0.4")));
  EXPECT_EQ(check_import_source(tree.path(), context()).warnings,
            (std::vector<std::string>{
                "This bundle was exported from this same machine.",
                "This bundle comes from a newer Zelt (0.4). Fields this version does not know are skipped."}));
}

TEST(VersionPartsTest, ComparesPieceByPiece) {
  EXPECT_EQ(version_parts(" 0.3.10 "), (std::vector<std::uint64_t>{0, 3, 10}));
  EXPECT_EQ(version_parts("0.3.4-beta"), (std::vector<std::uint64_t>{0, 3, 4}));
  // A piece that does not start with a digit counts as 0, while 4-beta above keeps its leading 4.
  EXPECT_EQ(version_parts("v1.x"), (std::vector<std::uint64_t>{0, 0}));
  // The first piece is 2^64, one more than the type can hold. It becomes 0 and the pieces after it
  // are still read.
  EXPECT_EQ(version_parts("18446744073709551616.1"), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(version_parts(""), std::vector<std::uint64_t>{0});
  struct Case {
    const char* writer;
    bool newer;
  };
  // Pieces compare as numbers, so 0.3.10 is newer than 0.3.4, which a text comparison would get
  // wrong. A beta suffix makes no difference, and abc counts as 0.
  const Case cases[] = {{"0.3.10", true}, {"0.3.4-beta", false}, {"1", true},   {"0.3.4", false},
                        {"0.3.3", false}, {"0.3.4.1", true},     {"abc", false}};
  for (const auto& c : cases) EXPECT_EQ(compare_versions(c.writer, "0.3.4") > 0, c.newer) << c.writer;
  EXPECT_EQ(compare_versions("1", "0.9.9"), 1);
  EXPECT_EQ(compare_versions("0.3", "0.3.0"), 0);
}

}  // namespace
}  // namespace zelt::sync
