/*
 * Checks what the capability from build_capability contains and how check_permission judges calls
 * with it. A call is identified by its key and its Caller; an empty optional lets it through, and
 * otherwise the text is the refusal. Service keys have the form "plugin:owner|command", which
 * parse_service_key takes apart.
 */
#include <gtest/gtest.h>

#include <set>

#include "desktop/permissions.h"
#include "command_table/command_table.h"

namespace zelt::desktop {
namespace {

TEST(PermissionsTest, CheckTable) {
  Capability cap = build_capability();
  const Caller main{"main", true};
  struct Case {
    const char* key;
    Caller caller;
    std::optional<std::string> refusal;
  };
  // The refusals tell three cases apart: a key that is known but not granted to this caller, an
  // unknown command, and an unknown plugin. Keys are case-sensitive, so DB_EXECUTE is not found,
  // whereas db_execute from another window is merely not allowed.
  const Case cases[] = {
      {"db_execute", main, std::nullopt},
      {"db_execute", {"python-run-1", true}, "Command db_execute not allowed by ACL"},
      {"db_execute", {"render-check-x", true}, "Command db_execute not allowed by ACL"},
      // "main" showing anything but the embedded front end (or a framed page) calls nothing.
      {"db_execute", {"main", false}, "Command db_execute not allowed by ACL"},
      {"data_dir", {"", false}, "Command data_dir not allowed by ACL"},
      {"plugin:process|restart", main, std::nullopt},
      {"plugin:process|exit", main, "Command plugin:process|exit not allowed by ACL"},
      {"plugin:fs|read_file", main, std::nullopt},
      {"plugin:fs|remove", main, "Command plugin:fs|remove not allowed by ACL"},
      {"plugin:window|start_dragging", main, std::nullopt},
      {"plugin:window|start_dragging", {"python-run-2", true}, "Command plugin:window|start_dragging not allowed by ACL"},
      {"nope", main, "Command nope not found"},
      {"DB_EXECUTE", main, "Command DB_EXECUTE not found"},
      {"plugin:zzz|x", main, "plugin zzz not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_permission(cap, c.key, c.caller), c.refusal) << c.key;
}

TEST(PermissionsTest, TheGrantCoversEveryCommandAndTheServiceKeys) {
  Capability cap = build_capability();
  EXPECT_EQ(command_table().size(), 117u);
  EXPECT_EQ(granted_service_commands().size(), 136u);
  // 117 + 136 = 253 holds only while no service key has the name of a command. A new command
  // changes both the first number and this one.
  EXPECT_EQ(cap.allowed.size(), 253u);
  EXPECT_TRUE(cap.denied.empty());
  for (const auto& entry : command_table()) {
    auto it = cap.allowed.find(entry.name);
    ASSERT_NE(it, cap.allowed.end()) << entry.name;
    // Asserted before the element is read: exactly one rule per command, limited to the main
    // window and to local content.
    ASSERT_EQ(it->second.size(), 1u);
    EXPECT_EQ(it->second[0].windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(it->second[0].local_only);
  }
  // A set drops duplicates, so an equal size proves that no service key is listed twice.
  std::set<std::string> unique(granted_service_commands().begin(), granted_service_commands().end());
  EXPECT_EQ(unique.size(), 136u);
  EXPECT_EQ(cap.fs_scope, Json::parse(R"({"allow":[{"path":"$APPDATA"},{"path":"$APPDATA/**"}],"deny":[]})"));
}

TEST(PermissionsTest, ServiceKeys) {
  // The owner is the part between "plugin:" and the bar, and it may contain a hyphen. A plain
  // command name has neither mark and gives an empty result.
  auto k = parse_service_key("plugin:deep-link|get_current");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->owner, "deep-link");
  EXPECT_EQ(k->command, "get_current");
  EXPECT_FALSE(parse_service_key("db_execute"));
}

}  // namespace
}  // namespace zelt::desktop
