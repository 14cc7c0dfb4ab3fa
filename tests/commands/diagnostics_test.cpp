#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <fstream>

#include "commands/diagnostics/export.h"
#include "commands/diagnostics/sanitize.h"
#include "core/db/slot.h"
#include "core/files.h"
#include "core/time.h"
#include "platform/system_info.h"
#include "seed/setup.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

struct ZipEntry {
  std::string name;
  int method = -1;
  std::uint16_t dos_time = 0, dos_date = 0;
  std::string content;
};

std::uint32_t le(const std::string& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The archive's entries in central-directory order, with their stored times and content.
std::vector<ZipEntry> read_zip(const fs::path& path) {
  std::string bytes = read_file_or_throw(path);
  std::size_t eocd = bytes.rfind(std::string("PK\x05\x06", 4));
  EXPECT_NE(eocd, std::string::npos);
  std::size_t at = le(bytes, eocd + 16, 4);
  std::size_t count = le(bytes, eocd + 10, 2);
  std::vector<ZipEntry> entries;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  EXPECT_TRUE(z);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(le(bytes, at, 4), 0x02014b50u);
    ZipEntry e;
    e.method = static_cast<int>(le(bytes, at + 10, 2));
    e.dos_time = static_cast<std::uint16_t>(le(bytes, at + 12, 2));
    e.dos_date = static_cast<std::uint16_t>(le(bytes, at + 14, 2));
    std::size_t name_len = le(bytes, at + 28, 2), extra_len = le(bytes, at + 30, 2), comment_len = le(bytes, at + 32, 2);
    e.name = bytes.substr(at + 46, name_len);
    at += 46 + name_len + extra_len + comment_len;
    zip_file_t* f = zip_fopen(z, e.name.c_str(), 0);
    EXPECT_TRUE(f) << e.name;
    char buf[4096];
    zip_int64_t n;
    while (f && (n = zip_fread(f, buf, sizeof buf)) > 0) e.content.append(buf, static_cast<std::size_t>(n));
    if (f) zip_fclose(f);
    entries.push_back(e);
  }
  zip_close(z);
  return entries;
}

std::vector<std::string> names(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

void write_text(const fs::path& path, const std::string& text) {
  create_dirs(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct DiagnosticsTest : ::testing::Test {
  testing::TestCore t;
  fs::path dest = t.root->path() / "support.zip";

  void SetUp() override {
    // 2026-03-01 09:05:07.250 UTC
    t.clock->set(std::chrono::system_clock::time_point(std::chrono::milliseconds(1772355907250)));
  }
  Answer export_archive(const std::string& space_id = "", const std::string& policy = R"({"share":"all"})") {
    Json args = {{"dest_path", dest.string()}, {"policy_json", policy}, {"app_version", "0.3.4"}};
    if (!space_id.empty()) args["space_id"] = space_id;
    return t.call("diagnostics_export", Json{{"args", args}}.dump());
  }
  void setup_database() { setup_app(*t.core); }
  void add_log_row(const std::string& id, const std::string& space, const std::string& created_at,
                   const std::string& report, const std::optional<std::string>& path = std::nullopt,
                   const std::optional<std::string>& peer = std::nullopt, const char* kind = "sync") {
    db::with_database(t->database(), [&](db::Connection& c) {
      c.run("INSERT INTO sync_log (id, kind, path, peer_machine, report_json, created_at, space_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            {id, kind, path, peer, report, created_at, space.empty() ? db::Value() : db::Value(space)});
    });
  }
};

TEST_F(DiagnosticsTest, FreshInstallationHoldsAboutAndPolicy) {
  Answer a = export_archive("", "not json at all {");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.dump(), Json({{"path", dest.string()}, {"files", 2}, {"bytes", fs::file_size(dest)}}).dump());
  auto entries = read_zip(dest);
  ASSERT_EQ(names(entries), (std::vector<std::string>{"about.json", "policy.json"}));
  EXPECT_EQ(entries[0].content, "{\n  \"app_version\": \"0.3.4\",\n  \"os\": \"linux\",\n  \"arch\": \"" +
                                    platform::architecture() +
                                    "\",\n  \"exported_at\": \"2026-03-01T09:05:07.250+00:00\"\n}");
  EXPECT_EQ(entries[1].content, "not json at all {");
  for (const auto& e : entries) {
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
    // 09:05:06 (two-second steps) on 2026-03-01, as UTC wall-clock time.
    EXPECT_EQ(e.dos_time, (9 << 11) | (5 << 5) | 3) << e.name;
    EXPECT_EQ(e.dos_date, ((2026 - 1980) << 9) | (3 << 5) | 1) << e.name;
  }
  // No space: the database was never needed.
  EXPECT_FALSE(fs::exists(t.data_dir / "zelt.db"));
}

TEST_F(DiagnosticsTest, EverySourceInItsPlace) {
  setup_database();
  write_text(t.data_dir / "own-model.json", R"({"base_url":"http://localhost:11434"})");
  Answer identity = t.call("local_identity");
  ASSERT_TRUE(identity.ok);
  write_text(t.data_dir / "logs/zelt.log", "line 2\n");
  write_text(t.data_dir / "logs/zelt_2026-01-01_10-00-00.log", "line 1\n");
  write_text(t.data_dir / "logs/old/nested.log", "not included\n");
  write_text(t.root->path() / "elsewhere.log", "through a link\n");
  fs::create_symlink(t.root->path() / "elsewhere.log", t.data_dir / "logs/linked.log");
  write_text(t.data_dir / "logs/bad-\xff-name.log", "left out\n");
  fs::create_symlink(t.root->path() / "missing.log", t.data_dir / "logs/dangling.log");

  Answer a = export_archive("space-1");
  ASSERT_TRUE(a.ok) << a.value;
  auto entries = read_zip(dest);
  EXPECT_EQ(names(entries), (std::vector<std::string>{"about.json", "policy.json", "own-model.json", "identity.json",
                                                      "sync-log.json", "logs/linked.log", "logs/zelt.log",
                                                      "logs/zelt_2026-01-01_10-00-00.log"}));
  EXPECT_EQ(a.value["files"], 8);
  EXPECT_EQ(entries[2].content, R"({"base_url":"http://localhost:11434"})");
  EXPECT_EQ(entries[3].content, dump_pretty(identity.value));
  EXPECT_EQ(entries[4].content, "[]");
  EXPECT_EQ(entries[5].content, "through a link\n");
  EXPECT_EQ(entries[6].content, "line 2\n");
}

TEST_F(DiagnosticsTest, MissingOrDamagedSourcesAreLeftOutOrRenewed) {
  write_text(t.data_dir / "own-model.json", "\xc3\x28 not UTF-8");
  write_text(t.data_dir / "identity.json", "{damaged");
  write_text(t.data_dir / "logs", "a file where the folder should be");
  Answer a = export_archive();
  ASSERT_TRUE(a.ok) << a.value;
  auto entries = read_zip(dest);
  ASSERT_EQ(names(entries), (std::vector<std::string>{"about.json", "policy.json", "identity.json"}));
  // The damaged identity was replaced by a new one, which the archive carries.
  Json identity = Json::parse(entries[2].content);
  EXPECT_EQ(identity["id"], Json::parse(read_file_or_throw(t.data_dir / "identity.json"))["id"]);
  EXPECT_EQ(a.value["files"], 3);
}

TEST_F(DiagnosticsTest, HistoryIsTheSpacesNewestRowsSanitized) {
  setup_database();
  db::with_database(t->database(), [](db::Connection& c) {
    c.run("INSERT INTO organizations (id, name, slug, kind) VALUES ('team-1', 'Team', 'team', 'team')");
    c.run("INSERT INTO organizations (id, name, slug, kind) VALUES ('mine', 'Mine', 'mine', 'personal')");
  });
  add_log_row("a", "mine", "2026-01-01T10:00:00.000Z",
              R"({"status":"ok","message":"pushed /home/u/secret","files":[1,2,3],"import":{"rows":5,"phase":"done"},)"
              R"("totals":{"rows":5},"nested":{"a":"x"}})",
              "https://git.example.com/team/space.git", "");
  add_log_row("b", "", "2026-01-02T10:00:00.000Z", "not json", "/home/u/folder", std::nullopt, "export");
  add_log_row("c", "team-1", "2026-01-03T10:00:00.000Z", R"("a plain string")");
  add_log_row("d", "other", "2026-01-04T10:00:00.000Z", "[1,2]");

  Answer mine = export_archive("mine");
  ASSERT_TRUE(mine.ok) << mine.value;
  EXPECT_EQ(read_zip(dest)[2].content, dump_pretty(Json::parse(R"([
    {"created_at":"2026-01-02T10:00:00.000Z","had_peer":false,"host":null,"id":"b","kind":"export","report":null},
    {"created_at":"2026-01-01T10:00:00.000Z","had_peer":true,"host":"git.example.com","id":"a","kind":"sync",
     "report":{"files_count":3,"import":{"phase":"done","rows":5},"nested_count":1,"status":"ok","totals_count":1}}
  ])")));

  // A team space sees its own rows only, not those without a space.
  ASSERT_TRUE(export_archive("team-1").ok);
  Json team = Json::parse(read_zip(dest)[2].content);
  ASSERT_EQ(team.size(), 1u);
  EXPECT_EQ(team[0]["id"], "c");
  EXPECT_EQ(team[0]["report"], nullptr);

  db::with_database(t->database(), [](db::Connection& c) { c.run("DELETE FROM sync_log"); });
  for (int i = 0; i < 205; ++i) add_log_row("r" + std::to_string(i), "mine", fmt::format("2026-02-01T10:00:{:02}.{:03}Z", i / 60, i), "{}");
  ASSERT_TRUE(export_archive("mine").ok);
  Json many = Json::parse(read_zip(dest)[2].content);
  ASSERT_EQ(many.size(), 200u);
  EXPECT_EQ(many[0]["id"], "r204");
  EXPECT_EQ(many[199]["id"], "r5");
}

TEST_F(DiagnosticsTest, NoSecretOfAnErrorTextReachesTheArchive) {
  setup_database();
  db::with_database(t->database(), [](db::Connection& c) {
    c.run("INSERT INTO organizations (id, name, slug, kind) VALUES ('mine', 'Mine', 'mine', 'personal')");
  });
  const std::string token = "ghp_S3ntinelT0kenS3ntinelT0kenS3ntinel01";
  const std::string password = "hunter2sentinel";
  add_log_row("a", "mine", "2026-01-01T10:00:00.000Z",
              Json{{"status", "failed"},
                   {"error", "could not push to https://engineer:" + password + "@git.example.com/t/s.git: " + token}}
                  .dump(),
              "https://engineer:" + password + "@git.example.com/t/s.git");
  ASSERT_TRUE(export_archive("mine").ok);
  for (const auto& entry : read_zip(dest)) {
    EXPECT_EQ(entry.content.find(token), std::string::npos) << entry.name;
    EXPECT_EQ(entry.content.find(password), std::string::npos) << entry.name;
  }
  Json history = Json::parse(read_zip(dest)[2].content);
  EXPECT_EQ(history[0]["report"]["error"], "could not push to https://git.example.com/t/s.git: [redacted]");
}

TEST_F(DiagnosticsTest, FailuresAreTheirOwnWords) {
  EXPECT_EQ(export_archive("space-1").value, "DB not initialized");
  dest = t.root->path() / "no-such-folder" / "support.zip";
  EXPECT_EQ(export_archive().value, "IO error: No such file or directory (os error 2)");
  EXPECT_EQ(t.call("diagnostics_export", R"({"args":{"dest_path":"x","policy_json":"{}"}})").value,
            "invalid args `args` for command `diagnostics_export`: missing field `app_version`");
}

TEST(SanitizeDiagnosticJsonTest, KeepsStatusWordsAndCountsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const std::string long_status = std::string(190, 'a') + std::string(60, 'b');
  const Case cases[] = {
      {"null", "null"},
      {"\"secret text\"", "null"},
      {"true", "true"},
      {"-3.5", "-3.5"},
      {"[1,{\"a\":2},3]", "3"},
      {"{}", "{}"},
      {R"({"status":"ok","message":"m","files":[1,2,3],"import":{"rows":5,"phase":"done"},"totals":{"rows":5},"nested":{"a":"x"}})",
       R"({"files_count":3,"import":{"phase":"done","rows":5},"nested_count":1,"status":"ok","totals_count":1})"},
      // Every one of the nine names keeps its text, under no other name.
      {R"({"kind":"a","mode":"b","status":"c","error":"d","group":"e","table":"f","phase":"g","reason":"h","code":"i","Kind":"j","path":"k"})",
       R"({"code":"i","error":"d","group":"e","kind":"a","mode":"b","phase":"g","reason":"h","status":"c","table":"f"})"},
      {R"({"kind":5,"empty":{},"deep":{"x":{"y":"z"}},"only_texts":{"a":"x","b":null}})",
       R"({"deep":{"x_count":1},"empty":{},"kind":5,"only_texts_count":2})"},
      {R"({"git":{"status":"refused","token":"ghp_abc","remote":"https://u:pw@host/x"},"auth":{"password":"hunter2","key":"sk-1"}})",
       R"({"auth_count":2,"git":{"status":"refused"}})"},
      // A replacement name already taken goes to the member later in name order.
      {R"({"files_count":7,"files":[1,2]})", R"({"files_count":7})"},
      {R"({"a":[1],"a_count":null,"b_count":1,"b":{"c":"d"}})", R"({"a_count":null,"b_count":1})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dump_compact(sanitize_diagnostic_json(Json::parse(c.in))), c.out) << c.in;

  Json cut = sanitize_diagnostic_json(Json{{"error", long_status}, {"code", std::string(250, 'x') + "é"}});
  EXPECT_EQ(cut["error"], long_status.substr(0, 200));
  EXPECT_EQ(cut["code"].get<std::string>().size(), 200u);
  Json multibyte = sanitize_diagnostic_json(Json{{"reason", std::string(300, 'a').replace(0, 0, "ééé")}});
  EXPECT_EQ(multibyte["reason"].get<std::string>(), "ééé" + std::string(197, 'a'));
}

TEST(SanitizeDiagnosticJsonTest, AKeyThatTheCutWouldSplitIsRedactedWhole) {
  const std::string key = "Zk3p9Qm2Lx7Vb4Nc8Rt1Yw6Hs0Jd5Fg2Ka9Pe3Uo";  // no token prefix: only its length marks it
  const std::string words = std::string(179, 'a') + " ";
  Json kept = sanitize_diagnostic_json(Json{{"error", words + key + " then more words"}});
  const std::string error = kept["error"].get<std::string>();
  EXPECT_EQ(error, words + "[redacted] then more");  // cut at 200 characters
  EXPECT_EQ(error.find(key.substr(0, 12)), std::string::npos);
}

}  // namespace
}  // namespace zelt
