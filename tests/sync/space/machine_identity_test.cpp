/*
 * Checks how a computer gets a lasting identity, kept as JSON in sync/machine.json under the data
 * folder. The first load finds a name, makes an id and writes the file; later loads return what
 * the file holds. A file that does not read as a full identity is replaced. Each test builds its
 * own core or temporary folder, so no identity passes from one test to another.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "core/files.h"
#include "core/json_node.h"
#include "support/build_paths.h"
#include "support/test_core.h"
#include "sync/space/machine_identity.h"

namespace zelt::sync {
namespace {

using testing::FakeComputerName;

// The sources are tried in the order pretty name, COMPUTERNAME, HOSTNAME, host. Each is trimmed
// first, and a blank one falls through to the next. A trailing ".local" is dropped from the host
// even when doubled, but ".localdomain" stays whole. A host of just ".local" leaves nothing, so
// the fixed text is used.
TEST(MachineIdentityTest, ComputerNameSources) {
  struct Case {
    std::string pretty;
    std::map<std::string, std::string, std::less<>> env;
    std::string host;
    std::string name;
  };
  const Case cases[] = {
      {"Lab Mac", {{"HOSTNAME", "h"}}, "bench", "Lab Mac"},
      {"  \n", {{"COMPUTERNAME", " WS-1 "}, {"HOSTNAME", "h"}}, "bench", "WS-1"},
      {"", {{"COMPUTERNAME", ""}, {"HOSTNAME", "bench-2"}}, "other", "bench-2"},
      {"", {}, "bench-2.local\n", "bench-2"},
      {"", {}, "bench-2.local.local", "bench-2"},
      {"", {}, "bench-2.localdomain", "bench-2.localdomain"},
      {"", {}, ".local", "this machine"},
      {"", {{"HOSTNAME", "   "}}, "", "this machine"},
  };
  for (const auto& c : cases) {
    FakeComputerName sources;
    sources.pretty = c.pretty;
    sources.env = c.env;
    sources.host = c.host;
    EXPECT_EQ(find_computer_name(sources), c.name) << c.name;
  }
}

TEST(MachineIdentityTest, MadeOnFirstUseAndStableAfterwards) {
  testing::TestCore t;
  t.computer_name->pretty = "Lab Mac";
  auto file = machine_file_path(t.data_dir);
  EXPECT_EQ(file, t.data_dir / "sync" / "machine.json");
  ASSERT_FALSE(std::filesystem::exists(file));

  auto first = load_machine_identity(*t, t.data_dir);
  // The pattern is that of a version 4 UUID: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  EXPECT_TRUE(std::regex_match(first.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(first.name, "Lab Mac");
  EXPECT_EQ(first.created_at, now_iso(*t));
  auto bytes = read_file_or_throw(file);
  EXPECT_EQ(bytes, dump_pretty(first.to_json()));
  EXPECT_EQ(bytes.substr(0, 10), "{\n  \"id\": ");
  EXPECT_NE(bytes.back(), '\n');

  // Both the name and the clock change here, so an identity built afresh would differ from the
  // stored one.
  t.computer_name->pretty = "Renamed";
  t.clock->advance(std::chrono::hours(1));
  auto again = load_machine_identity(*t, t.data_dir);
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.name, "Lab Mac");
  EXPECT_EQ(read_file_or_throw(file), bytes);
}

TEST(MachineIdentityTest, LayoutMatchesTheGoldenFile) {
  testing::TempDir dir;
  MachineIdentity identity{"0b6f3c52-8d3e-4f7a-9c1e-2a5b7d9e0f13", "bench-2", "2026-03-01T09:05:07.123Z"};
  write_machine_identity(dir.path(), identity);
  EXPECT_EQ(read_file_or_throw(machine_file_path(dir.path())),
            read_file_or_throw(std::filesystem::path(zelt::testing::source_dir()) / "tests/fixtures/record_files/machine_identity.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "sync/machine.json.tmp"));
}

TEST(MachineIdentityTest, DamagedFilesAreReplacedExtraMembersKept) {
  struct Case {
    std::string text;
    bool kept;
  };
  const Case cases[] = {
      {R"({"id":"old","name":"n","created_at":"c","extra":1})", true},
      {"{\"id\":\"old\",\"name\":\"n\",\"created_at\":\"c\"}\n  ", true},
      {R"({"id":"old","name":"n"})", false},                      // created_at missing
      {R"({"id":"old","name":5,"created_at":"c"})", false},         // not a text
      {R"({"id":"old","name":"n","created_at":"c"} {})", false},    // text after the object
      {"not json", false},
  };
  for (const auto& c : cases) {
    testing::TestCore t;
    create_dirs(t.data_dir / "sync");
    write_file_atomic(machine_file_path(t.data_dir), c.text);
    auto identity = load_machine_identity(*t, t.data_dir);
    // Unknown members and trailing white space do not cost the identity its id. A replaced
    // identity must also be on disk, or the next load would make yet another id.
    EXPECT_EQ(identity.id == "old", c.kept) << c.text;
    if (!c.kept) {
      EXPECT_EQ(read_file_or_throw(machine_file_path(t.data_dir)), dump_pretty(identity.to_json()));
    }
  }
}

TEST(MachineIdentityTest, WriteFailureIsReported) {
  testing::TestCore t;
  create_dirs(t.data_dir);
  // A plain file named sync keeps the folder from being created, so the identity cannot be
  // written.
  write_file_atomic(t.data_dir / "sync", "a file where the folder belongs");
  try {
    load_machine_identity(*t, t.data_dir);
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Io);
  }
}

TEST(MachineIdentityTest, ConcurrentFirstUsesAgreeOnOneId) {
  testing::TestCore t;
  // The vector has its full size before the threads start, so each thread writes its own element
  // and nothing is reallocated.
  std::vector<std::string> ids(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < ids.size(); ++i)
    threads.emplace_back([&, i] { ids[i] = load_machine_identity(*t, t.data_dir).id; });
  for (auto& th : threads) th.join();
  for (const auto& id : ids) EXPECT_EQ(id, ids[0]);
}

}  // namespace
}  // namespace zelt::sync
