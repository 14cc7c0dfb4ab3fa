#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.h"
#include "git_sync/git_config.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

GitConfig sample_config() {
  GitConfig c;
  c.remote = "https://github.com/me/notes.git";
  c.transport = "https";
  c.branch = "main";
  c.username = "me";
  c.author_name = "Zelt on desk";
  c.author_email = "me@example.com";
  c.include = SyncInclude{true, false, false};
  c.auto_sync = true;
  c.connected_at = "2026-01-02T03:04:05.006Z";
  c.host_kind = "github";
  return c;
}

// The saved text of sample_config(), byte for byte.
const char* const kSavedSample = R"({
  "remote": "https://github.com/me/notes.git",
  "transport": "https",
  "branch": "main",
  "username": "me",
  "author_name": "Zelt on desk",
  "author_email": "me@example.com",
  "include": {
    "documents": true,
    "chats": false,
    "attachments": false
  },
  "auto": true,
  "token_rejected_at": null,
  "reset_by": null,
  "connected_at": "2026-01-02T03:04:05.006Z",
  "host_kind": "github"
})";

// The sample as a file text with one member replaced (or, with an empty
// value, left out).
std::string sample_with(const std::string& key, const std::string& value) {
  Json j = git_config_to_json(sample_config());
  j.erase(key);
  std::string text = dump_compact(j);
  if (value.empty()) return text;
  text.pop_back();
  return text + ",\"" + key + "\":" + value + "}";
}

TEST(GitConfigTest, SavesEveryMemberInOrderByteForByte) {
  testing::TempDir dir;
  auto sync_dir = dir / "sync" / "spaces" / "x";  // parents made on the way
  save_git_config(sync_dir, sample_config());
  EXPECT_EQ(read_file_or_throw(sync_dir / "git.json"), kSavedSample);
  EXPECT_FALSE(std::filesystem::exists(sync_dir / "git.json.tmp"));

  GitConfig changed = sample_config();
  changed.auto_sync = false;
  changed.token_rejected_at = "2026-02-01T00:00:00.000Z";
  save_git_config(sync_dir, changed);
  auto loaded = load_git_config(sync_dir);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, changed);
  EXPECT_EQ(dump_compact(git_config_json(loaded)),
            "{\"remote\":\"https://github.com/me/notes.git\",\"transport\":\"https\",\"branch\":\"main\","
            "\"username\":\"me\",\"author_name\":\"Zelt on desk\",\"author_email\":\"me@example.com\","
            "\"include\":{\"documents\":true,\"chats\":false,\"attachments\":false},\"auto\":false,"
            "\"token_rejected_at\":\"2026-02-01T00:00:00.000Z\",\"reset_by\":null,"
            "\"connected_at\":\"2026-01-02T03:04:05.006Z\",\"host_kind\":\"github\"}");
  EXPECT_EQ(dump_compact(git_config_reply_json(std::nullopt, false)), "{\"config\":null,\"has_token\":false}");
}

TEST(GitConfigTest, LoadsStrictly) {
  struct Case {
    std::string name;
    std::string text;
    bool loads;
  };
  const std::string full = kSavedSample;
  const Case cases[] = {
      {"saved text", full, true},
      {"white space around", " \n" + full + "\n\t ", true},
      {"members in another order", sample_with("remote", "\"https://github.com/me/notes.git\""), true},
      {"an unknown member", sample_with("colour", "\"blue\""), true},
      {"reset_by null", sample_with("reset_by", "null"), true},
      {"a member twice", sample_with("branch", "\"main\",\"branch\":\"dev\""), false},
      {"auto twice", sample_with("auto", "true,\"auto\":true"), false},
      {"a number as branch", sample_with("branch", "5"), false},
      {"auto as text", sample_with("auto", "\"yes\""), false},
      {"auto null", sample_with("auto", "null"), false},
      {"token_rejected_at a number", sample_with("token_rejected_at", "1"), false},
      {"include lacks chats", sample_with("include", "{\"documents\":true,\"attachments\":true}"), false},
      {"include as a list", sample_with("include", "[true,true]"), false},
      {"no connected_at", sample_with("connected_at", ""), false},
      {"no host_kind", sample_with("host_kind", ""), false},
      {"no remote", sample_with("remote", ""), false},
      {"data after the object", full + " {}", false},
      {"a word after the object", full + "x", false},
      {"not an object", "\"https://github.com/me/notes.git\"", false},
      {"empty", "", false},
      {"cut short", full.substr(0, full.size() - 1), false},
      {"ill-formed UTF-8", sample_with("username", "\"m\xff\""), false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_git_config(c.text).has_value(), c.loads) << c.name;
}

TEST(GitConfigTest, OptionalMembersAndTheirDefaults) {
  auto no_auto = parse_git_config(sample_with("auto", ""));
  ASSERT_TRUE(no_auto);
  EXPECT_TRUE(no_auto->auto_sync);
  auto off = parse_git_config(sample_with("auto", "false"));
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->auto_sync);
  Json bare = git_config_to_json(sample_config());
  bare.erase("token_rejected_at");
  bare.erase("reset_by");
  auto without = parse_git_config(dump_compact(bare));
  ASSERT_TRUE(without);
  EXPECT_EQ(*without, sample_config());
}

TEST(GitConfigTest, FileStatesAndRewriting) {
  testing::TempDir dir;
  EXPECT_FALSE(load_git_config(dir.path()));  // no file
  std::filesystem::create_directories(dir / "git.json");
  EXPECT_FALSE(load_git_config(dir.path()));  // a folder of that name
  std::filesystem::remove(dir / "git.json");

  write_file_atomic(dir / "git.json", sample_with("colour", "\"blue\""));
  auto loaded = load_git_config(dir.path());
  ASSERT_TRUE(loaded);
  save_git_config(dir.path(), *loaded);  // an unknown member does not survive saving
  EXPECT_EQ(read_file_or_throw(dir / "git.json"), kSavedSample);

  write_file_atomic(dir / "git.json", "{ torn");
  EXPECT_FALSE(load_git_config(dir.path()));
  save_git_config(dir.path(), sample_config());  // an unusable file is simply replaced
  EXPECT_TRUE(load_git_config(dir.path()));
}

TEST(GitConfigTest, SaveFailsWithAnIoError) {
  testing::TempDir dir;
  write_file_atomic(dir / "blocked", "a file where the folder should be");
  try {
    save_git_config(dir / "blocked" / "sync", sample_config());
    FAIL() << "saved";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Io);
    EXPECT_EQ(e.display().rfind("IO error: ", 0), 0u) << e.display();
  }
}

struct WithConfig {
  std::string org_id;
  GitConfig config;
  ZELT_RECORD(WithConfig, ZELT_FIELD(org_id), ZELT_FIELD(config))
};

TEST(GitConfigTest, ArgumentRecordsDecodeAConfigByTheSameRules) {
  auto ok = decode::decode_text<WithConfig>("{\"org_id\":\"o\",\"config\":" + sample_with("auto", "") + "}");
  EXPECT_TRUE(ok.config.auto_sync);
  try {
    decode::decode_text<WithConfig>("{\"org_id\":\"o\",\"config\":" + sample_with("host_kind", "") + "}");
    FAIL() << "decoded";
  } catch (const json::ParseError& e) {
    EXPECT_EQ(e.reason(), "missing field `host_kind`");
  }
}

}  // namespace
}  // namespace zelt::git_sync
