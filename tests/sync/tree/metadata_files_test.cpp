/*
 * Pins the exact JSON text written for the manifest, name, space and member files, and what their
 * readers accept. The manifest is written, compared byte for byte, parsed and written again, so
 * writer and reader must agree on member order, indentation and the missing final newline. The
 * reader tests feed hand-made JSON with one thing wrong and expect a parse error. The tests share
 * no state, and the readme test looks just at the start, the end and the number of lines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/json_node.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {
namespace {

TEST(MetadataFilesTest, ManifestBytesAndReadBack) {
  Manifest m;
  m.format = 2;
  m.app_version = "0.3.4";
  m.org_id = "team-1";
  m.machine = {"m-1", "Lab Mac", "2026-01-01T00:00:00.000Z"};
  m.exported_at = "2026-03-01T09:00:00.000Z";
  // Given out of order on purpose: the expected text runs from attachments to workspace_files, so
  // the order of filling must not reach the file.
  m.counts = {{"workspace_files", 4}, {"attachments", 0}, {"records", 12}, {"documents", 1},
              {"tombstones", 2}, {"figures", 3}};
  const std::string expected =
      "{\n"
      "  \"format\": 2,\n"
      "  \"app_version\": \"0.3.4\",\n"
      "  \"org_id\": \"team-1\",\n"
      "  \"machine\": {\n"
      "    \"id\": \"m-1\",\n"
      "    \"name\": \"Lab Mac\",\n"
      "    \"created_at\": \"2026-01-01T00:00:00.000Z\"\n"
      "  },\n"
      "  \"exported_at\": \"2026-03-01T09:00:00.000Z\",\n"
      "  \"counts\": {\n"
      "    \"attachments\": 0,\n"
      "    \"documents\": 1,\n"
      "    \"figures\": 3,\n"
      "    \"records\": 12,\n"
      "    \"tombstones\": 2,\n"
      "    \"workspace_files\": 4\n"
      "  }\n"
      "}";
  EXPECT_EQ(write_manifest_json(m), expected);
  auto back = parse_manifest_json(expected);
  EXPECT_EQ(back.format, 2u);
  EXPECT_EQ(back.machine.name, "Lab Mac");
  EXPECT_EQ(back.counts.at("records"), 12u);
  // Writing the parsed manifest must give the same bytes, which also covers the members not
  // compared one by one above.
  EXPECT_EQ(write_manifest_json(back), expected);
}

TEST(MetadataFilesTest, ManifestReaderIsStrict) {
  const std::string machine = R"("machine":{"id":"m","name":"n","created_at":"c"})";
  // Pastes both arguments in as raw JSON, so a caller can pass a quoted "3" or a negative count
  // that the Manifest type might not hold.
  auto manifest = [&](const std::string& format, const std::string& counts) {
    return R"({"format":)" + format + R"(,"app_version":"1","org_id":"o",)" + machine +
           R"(,"exported_at":"e","counts":)" + counts + "}";
  };
  // An extra member (a newer writer) is fine.
  EXPECT_EQ(parse_manifest_json(manifest("3", R"({"records":1,"new":2})")).format, 3u);
  // Each text breaks one rule. The value 4294967296 is 2^32, one more than a 32-bit unsigned
  // number can hold, so it must be refused and not wrap to 0. The last three lack counts, give
  // format twice and carry text after the object.
  const std::string refused[] = {
      manifest("-1", "{}"),
      manifest("4294967296", "{}"),
      manifest("\"3\"", "{}"),
      manifest("1", R"({"records":-1})"),
      manifest("1", R"({"records":1.5})"),
      R"({"format":1,"app_version":"1","org_id":"o",)" + machine + R"(,"exported_at":"e"})",
      R"({"format":1,"format":1,"app_version":"1","org_id":"o",)" + machine + R"(,"exported_at":"e","counts":{}})",
      manifest("1", "{}") + " x",
  };
  for (const auto& text : refused) EXPECT_THROW(parse_manifest_json(text), json::ParseError) << text;
}

TEST(MetadataFilesTest, NameSpaceAndMemberFiles) {
  EXPECT_EQ(write_name_json({"Etch team", "2026-02-01T10:00:00.000Z"}),
            "{\n  \"name\": \"Etch team\",\n  \"changed_at\": \"2026-02-01T10:00:00.000Z\"\n}");
  EXPECT_EQ(write_space_json({1, "team-1", "Etch", "user-1", "2026-01-01 10:00:00"}),
            "{\n  \"format\": 1,\n  \"space_id\": \"team-1\",\n  \"name\": \"Etch\",\n"
            "  \"created_by\": \"user-1\",\n  \"created_at\": \"2026-01-01 10:00:00\"\n}");

  // The two empty optionals are github and left_at. Unset, they are left out of the text
  // altogether and not written as null.
  MemberFile member{"u-1", "Ann", "owner", "active", "j", "u", std::nullopt, std::nullopt};
  EXPECT_EQ(write_member_json(member),
            "{\n  \"user_id\": \"u-1\",\n  \"display_name\": \"Ann\",\n  \"role\": \"owner\",\n"
            "  \"status\": \"active\",\n  \"joined_at\": \"j\",\n  \"updated_at\": \"u\"\n}");
  member.github = "ann";
  member.left_at = "l";
  auto text = write_member_json(member);
  EXPECT_NE(text.find("\"updated_at\": \"u\",\n  \"github\": \"ann\",\n  \"left_at\": \"l\"\n}"), std::string::npos);
  auto back = parse_member_json(text);
  EXPECT_EQ(back.github, "ann");
  EXPECT_EQ(back.left_at, "l");

  // Each of these three texts lacks just its last time stamp, which is required, unlike github and
  // left_at.
  EXPECT_THROW(parse_name_json(R"({"name":"x"})"), json::ParseError);
  EXPECT_THROW(parse_member_json(R"({"user_id":"u","display_name":"d","role":"r","status":"s","joined_at":"j"})"),
               json::ParseError);
  EXPECT_THROW(parse_space_json(R"({"format":1,"space_id":"s","name":"n","created_by":"c"})"), json::ParseError);
  // The slash becomes an underscore, so the id stays one file name and makes no folder.
  EXPECT_EQ(member_file_path("user/1"), "members/user_1.json");
}

TEST(MetadataFilesTest, ReadmeEndsEveryLine) {
  auto text = readme_text();
  EXPECT_TRUE(text.starts_with("# Zelt sync\n\nThis folder is written and read by Zelt ("));
  EXPECT_TRUE(text.ends_with("merges them itself.\n"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
}

}  // namespace
}  // namespace zelt::sync
