/*
 * Exercises the parsing of .env text and the choice of the file it is read from. The first tests
 * hand strings straight to parse_env_text. The later ones build small folder trees in a TempDir,
 * ask find_env_file which file a start folder leads to, and let load_env_file apply it to a
 * MapEnvironment, whose map is compared whole so that a stray variable fails the test too. The
 * last test turns to ProcessEnvironment and the real variables of the process.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/files.h"
#include "desktop/env_file.h"
#include "support/test_core.h"

namespace zelt::desktop {
namespace {

using zelt::testing::TempDir;

// Keeps variables in a map. Its set overwrites without asking, so when a variable keeps its
// earlier value in a test, that is the doing of load_env_file and not of this class.
class MapEnvironment : public Environment {
 public:
  std::map<std::string, std::string> vars;
  bool has(const std::string& name) const override { return vars.count(name) > 0; }
  void set(const std::string& name, const std::string& value) override { vars[name] = value; }
};

TEST(EnvFileTest, ParsesAssignmentsUpToTheFirstBadLine) {
  // Blank and comment lines give nothing, "export" and outer blanks are dropped, a # inside quotes
  // stays, and \n in double quotes becomes a real newline. F= is a valid assignment of an empty
  // value, while G is absent because it follows the bad line.
  auto parsed = parse_env_text(
      "# settings\n"
      "\n"
      "A=1\n"
      "export B = two words \n"
      "C='single # kept'\n"
      "D=\"line\\nbreak \\\"q\\\"\"  # comment\n"
      "E=bare # comment\n"
      "F=\n"
      "this is not an assignment\n"
      "G=never\n");
  std::vector<EnvAssignment> expected = {{"A", "1"},          {"B", "two words"}, {"C", "single # kept"},
                                         {"D", "line\nbreak \"q\""}, {"E", "bare"},      {"F", ""}};
  EXPECT_EQ(parsed, expected);
}

TEST(EnvFileTest, MalformedValuesEndTheReading) {
  // Each text puts one bad line between a good A and a good C: an unclosed quote, an unknown
  // escape, a quote inside a bare value, an empty name, a name starting with a digit. A size of 1
  // shows that C is not reached.
  for (const char* text : {"A=1\nB='open\nC=3\n", "A=1\nB=\"bad \\q\"\nC=3\n", "A=1\nB=x\"y\nC=3\n", "A=1\n=x\nC=3\n",
                           "A=1\n9X=1\nC=3\n"}) {
    auto parsed = parse_env_text(text);
    ASSERT_EQ(parsed.size(), 1u) << text;
    EXPECT_EQ(parsed[0], (EnvAssignment{"A", "1"}));
  }
}

TEST(EnvFileTest, NoFileLeavesTheEnvironmentAlone) {
  TempDir root;
  create_dirs(root / "a/b");
  MapEnvironment env;
  env.vars["KEEP"] = "x";
  load_env_file(root / "a/b", env);
  EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"KEEP", "x"}}));
}

TEST(EnvFileTest, AFileInAParentIsUsedAndSetVariablesWin) {
  TempDir root;
  create_dirs(root / "a/b/c");
  write_file_atomic(root / "a/.env", "ZELT_PROBE=from-file\nHOME=nope\n");
  // The search stops at the nearest file, a/.env, and does not merge files further up, so
  // ZELT_OTHER must not appear in the map.
  write_file_atomic(root / ".env", "ZELT_OTHER=too-far\n");
  create_dirs(root / "a/b/.env");  // a folder named .env is not the file
  MapEnvironment env;
  env.vars["HOME"] = "/root";
  EXPECT_EQ(find_env_file(root / "a/b/c"), root / "a/.env");
  load_env_file(root / "a/b/c", env);
  EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"HOME", "/root"}, {"ZELT_PROBE", "from-file"}}));
}

TEST(EnvFileTest, AFileOthersCanWriteIsPassedOver) {
  TempDir root;
  create_dirs(root / "shared/work");
  write_file_atomic(root / ".env", "ZELT_PROBE=mine\n");
  write_file_atomic(root / "shared/.env", "LD_PRELOAD=/tmp/evil.so\n");
  // The add option keeps the present mode bits. Without it the call would replace the mode, and
  // the owner could no longer read the file.
  std::filesystem::permissions(root / "shared/.env", std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(find_env_file(root / "shared/work"), root / ".env");
  MapEnvironment env;
  load_env_file(root / "shared/work", env);
  EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"ZELT_PROBE", "mine"}}));
}

TEST(EnvFileTest, ALinkOrAFileInAFolderOthersCanWriteIsPassedOver) {
  TempDir root;
  write_file_atomic(root / ".env", "ZELT_PROBE=mine\n");
  write_file_atomic(root / "own.env", "LD_PRELOAD=/tmp/evil.so\n");
  // A shared folder with a link to a file the user owns.
  create_dirs(root / "linked/work");
  std::filesystem::create_symlink(root / "own.env", root / "linked/.env");
  // A shared folder with a file of the user's own that others could replace.
  create_dirs(root / "open/work");
  write_file_atomic(root / "open/.env", "LD_PRELOAD=/tmp/evil.so\n");
  // Here the folder's mode changes and the file's own does not, so the folder alone must make the
  // search go on to the parent.
  std::filesystem::permissions(root / "open", std::filesystem::perms::others_write | std::filesystem::perms::group_write,
                               std::filesystem::perm_options::add);
  for (const char* start : {"linked/work", "open/work"}) {
    EXPECT_EQ(find_env_file(root / start), root / ".env") << start;
    MapEnvironment env;
    load_env_file(root / start, env);
    EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"ZELT_PROBE", "mine"}})) << start;
  }
}

TEST(EnvFileTest, AMalformedLineKeepsTheAssignmentsAboveIt) {
  TempDir root;
  // The line "B" has no equals sign, so reading ends there, yet A has still been applied.
  write_file_atomic(root / ".env", "A=1\nB\nC=3\n");
  MapEnvironment env;
  load_env_file(root.path(), env);
  EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"A", "1"}}));
}

// Both variables are put into a known state first, whatever the process inherited. Unlike the map
// class above, ProcessEnvironment::set itself leaves an existing value as it is.
TEST(EnvFileTest, ProcessEnvironmentKeepsExistingValues) {
  ::setenv("ZELT_ENV_TEST_KEEP", "old", 1);
  ::unsetenv("ZELT_ENV_TEST_NEW");
  ProcessEnvironment env;
  env.set("ZELT_ENV_TEST_KEEP", "new");
  env.set("ZELT_ENV_TEST_NEW", "set");
  EXPECT_STREQ(std::getenv("ZELT_ENV_TEST_KEEP"), "old");
  EXPECT_STREQ(std::getenv("ZELT_ENV_TEST_NEW"), "set");
}

}  // namespace
}  // namespace zelt::desktop
