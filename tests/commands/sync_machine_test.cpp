/*
 * Runs sync_machine and sync_set_machine_name over a fresh data folder and compares their answers
 * with sync/machine.json. Whichever command comes first creates the identity there; later calls
 * answer the stored one, and a rename replaces the name but keeps id and created_at.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files.h"
#include "support/test_core.h"
#include "sync/space/machine_identity.h"

namespace zelt {
namespace {

using testing::TestCore;

std::string name_args(const std::string& name) { return dump_compact(Json{{"args", {{"name", name}}}}); }

TEST(SyncMachineTest, FirstCallMakesTheIdentityLaterCallsAnswerIt) {
  TestCore t;
  t.computer_name->pretty = "Lab Mac";
  const auto file = t.data_dir / "sync/machine.json";
  // Without the folder at the start, the file found afterwards must come from the call.
  ASSERT_FALSE(std::filesystem::exists(t.data_dir / "sync"));

  Answer first = t.call("sync_machine");
  ASSERT_TRUE(first.ok) << first.value;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(first.value["name"], "Lab Mac");
  EXPECT_EQ(first.value["created_at"], now_iso(*t));
  // The answer is the compact object, members in this order.
  EXPECT_EQ(dump_compact(first.value), sync::serialize_machine_identity(sync::load_machine_identity(*t, t.data_dir)));
  EXPECT_EQ(dump_compact(first.value).substr(0, 7), "{\"id\":\"");

  // With the clock moved on, an identity made anew would carry another created_at, so equal
  // answers prove that the stored one was read.
  t.clock->advance(std::chrono::hours(2));
  Answer second = t.call("sync_machine");
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.value, first.value);
}

TEST(SyncMachineTest, RenameTrimsKeepsIdAndDateAndWritesTheLayout) {
  TestCore t;
  Answer before = t.call("sync_machine");
  ASSERT_TRUE(before.ok);
  // The name ends in U+3000, an ideographic space, so trimming has to know more than ASCII blanks.
  // The space inside the name stays.
  Answer renamed = t.call("sync_set_machine_name", name_args(" \t Bench 2\u3000 "));
  ASSERT_TRUE(renamed.ok) << renamed.value;
  EXPECT_EQ(renamed.value["name"], "Bench 2");
  EXPECT_EQ(renamed.value["id"], before.value["id"]);
  EXPECT_EQ(renamed.value["created_at"], before.value["created_at"]);
  const auto bytes = read_file_or_throw(t.data_dir / "sync/machine.json");
  // Pins the file byte for byte: two-space indent, id, name, created_at in that order, and no
  // newline at the end.
  EXPECT_EQ(bytes, "{\n  \"id\": " + dump_compact(before.value["id"]) +
                       ",\n  \"name\": \"Bench 2\",\n  \"created_at\": " + dump_compact(before.value["created_at"]) +
                       "\n}");
  // No temporary file may stay beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(t.data_dir / "sync/machine.json.tmp"));
  EXPECT_EQ(t.call("sync_machine").value, renamed.value);
}

TEST(SyncMachineTest, NamesOutsideOneToSixtyCharactersAreRefused) {
  TestCore t;
  std::string accented;
  // Each é takes two bytes in UTF-8, so 60 of them are 120 bytes: the limit counts characters, not
  // bytes.
  for (int i = 0; i < 60; ++i) accented += "é";
  ASSERT_EQ(accented.size(), 120u);
  struct Case {
    std::string name;
    bool accepted;
  };
  // The last name is 2 + 60 + 2 = 64 characters as sent and 60 once trimmed, so the length is
  // judged after trimming.
  const Case cases[] = {
      {"", false},
      {"   ", false},
      {std::string(61, 'a'), false},
      {std::string(60, 'a'), true},
      {accented, true},
      {accented + "é", false},
      {"  " + std::string(60, 'b') + "  ", true},
  };
  for (const auto& c : cases) {
    // The cases share one core and accepted names stick, so the stored identity is read again
    // before each attempt.
    const auto stored = t.call("sync_machine").value;
    Answer a = t.call("sync_set_machine_name", name_args(c.name));
    EXPECT_EQ(a.ok, c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(a.value, "Machine name must be 1 to 60 characters");
      EXPECT_EQ(t.call("sync_machine").value, stored);
    }
  }
}

TEST(SyncMachineTest, ARefusedFirstRenameStillLeavesTheIdentity) {
  TestCore t;
  Answer a = t.call("sync_set_machine_name", name_args(""));
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(std::filesystem::exists(t.data_dir / "sync/machine.json"));
}

TEST(SyncMachineTest, MissingNameAndUnwritableFolderFail) {
  TestCore t;
  Answer missing = t.call("sync_set_machine_name", R"({"args":{}})");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, "invalid args `args` for command `sync_set_machine_name`: missing field `name`");

  // A file where the sync folder belongs: the folder cannot be made.
  create_dirs(t.data_dir);
  // A plain file now holds the folder's name, so creating the identity has to fail.
  write_file_atomic(t.data_dir / "sync", "not a folder");
  Answer blocked = t.call("sync_machine");
  EXPECT_FALSE(blocked.ok);
  // Only the prefix is pinned; the reason after it is printed if the check fails.
  EXPECT_EQ(blocked.value.get<std::string>().rfind("IO error: ", 0), 0u) << blocked.value;
}

}  // namespace
}  // namespace zelt
