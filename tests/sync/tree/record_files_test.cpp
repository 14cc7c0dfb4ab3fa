/*
 * Compares the writers of record, tombstone, restore, moved and machine files with golden files,
 * then parses those same files and writes them again, so that reading followed by writing changes
 * no byte. Further tests cover what the record reader refuses, where its messages point, and how
 * ids turn into file paths. The RecordKeyTest cases go between a row and its record id, which
 * joins the key columns with a bar in the order the synced table sets. A change in number format,
 * member order or escaping shows up as a golden mismatch.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.h"
#include "core/json_node.h"
#include "support/build_paths.h"
#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"

namespace zelt::sync {
namespace {

// Gives the golden file's whole text, used both as the writers' expected output and as the
// readers' input.
std::string fixture(const std::string& name) {
  return read_file_or_throw(std::filesystem::path(zelt::testing::source_dir()) / "tests/fixtures/record_files" / name);
}

// Each column stands for a formatting case: fractions, a negative integer, null, a nested object,
// escapes and an upper-case name.
Record sample_record() {
  Record r;
  r.table = "kb_nodes";
  r.id = "n-1";
  r.ts = "2026-03-01T09:05:07.123Z";
  r.machine = "m-1";
  // Deliberately out of order: the file sorts the row by byte order.
  r.row["weight"] = 0.1;
  r.row["updated_at"] = "2026-03-01T09:05:07.123Z";
  r.row["sort_order"] = -3;
  // A float without a fraction. It must come back as a float, which a bare 1 in the file would not
  // give.
  r.row["score"] = 1.0;
  r.row["reading"] = 3582.495733256628;  // shortest form, not 3582.4957332566278
  r.row["org_id"] = nullptr;
  r.row["id"] = "n-1";
  r.row["embedding"] = Json{{"$b64", "AQID"}};
  // Holds quotes, a newline, the control byte 1 and two UTF-8 characters of two and three bytes.
  // JSON requires the first three to be escaped.
  r.row["content"] = "Line \"one\"\n\x01\xc3\x84\xe4\xb8\xad";
  // Upper-case letters come before lower-case ones in byte order, so this column sorts ahead of
  // content although it is added last.
  r.row["Title"] = "Pump";
  return r;
}

TEST(RecordFilesTest, GoldenBytesOfEachKind) {
  EXPECT_EQ(write_record_json(sample_record()), fixture("record.json"));

  // Neither ts nor any column is set, so this covers the text of a record without a stamp and with
  // its row left at the default.
  Record bare;
  bare.table = "investigation_links";
  bare.id = "inv-1|equipment|eq-2|cause";
  bare.machine = "m-1";
  EXPECT_EQ(write_record_json(bare), fixture("record_without_stamp.json"));

  EXPECT_EQ(write_tombstone_json({"kb_links", "l-9", "2026-03-02T10:00:00.000Z", "m-2"}), fixture("tombstone.json"));
  // The empty fourth value is the machine; reading this golden file back must leave it unset too.
  EXPECT_EQ(write_restore_json({"kb_documents", "d-4", "2026-03-03T11:30:00.250Z", std::nullopt}),
            fixture("restore.json"));
  EXPECT_EQ(write_moved_json({"machine", "etch-01", "team-7", "Etch team", "owner", "2026-03-04T08:00:00.000Z", "m-1"}),
            fixture("moved.json"));
  EXPECT_EQ(write_machine_json({"0.3.4", "m-1", "2026-03-05T12:00:00.000Z", "Lab Mac"}), fixture("machine.json"));
}

TEST(RecordFilesTest, ReadBackGivesTheSameContentAndBytes) {
  auto text = fixture("record.json");
  auto r = parse_record_json(text);
  EXPECT_EQ(r.table, "kb_nodes");
  EXPECT_EQ(r.ts, "2026-03-01T09:05:07.123Z");
  EXPECT_TRUE(r.row["score"].is_number_float());
  // An exact comparison of doubles is right here, because the shortest form still has enough
  // digits to parse to the very same double.
  EXPECT_EQ(r.row["reading"].get<double>(), 3582.495733256628);
  EXPECT_TRUE(r.row["sort_order"].is_number_integer());
  EXPECT_TRUE(r.row["org_id"].is_null());
  // Holds only if the parser keeps integers and floats apart: a score turned into an integer would
  // be written differently.
  EXPECT_EQ(write_record_json(r), text);

  auto t = parse_tombstone_json(fixture("tombstone.json"));
  EXPECT_EQ(t.machine, "m-2");
  EXPECT_EQ(write_tombstone_json(t), fixture("tombstone.json"));
  auto rs = parse_restore_json(fixture("restore.json"));
  EXPECT_FALSE(rs.machine);
  EXPECT_EQ(write_restore_json(rs), fixture("restore.json"));
  auto m = parse_moved_json(fixture("moved.json"));
  EXPECT_EQ(m.space_name, "Etch team");
  EXPECT_EQ(write_moved_json(m), fixture("moved.json"));
  EXPECT_EQ(write_machine_json(parse_machine_json(fixture("machine.json"))), fixture("machine.json"));
}

TEST(RecordFilesTest, RecordReaderIsStrict) {
  // ts may be absent; unknown members are ignored.
  auto r = parse_record_json(R"({"table":"t","id":"1","machine":"m","row":{"a":1},"extra":true})");
  EXPECT_FALSE(r.ts);

  // Each text has a single fault, so a failure points at one rule. A repeated member is refused at
  // the top level and inside the row alike, and no value silently wins.
  const char* refused[] = {
      R"({"table":"t","id":"1","ts":null,"row":{}})",                      // machine missing
      R"({"table":"t","id":"1","ts":5,"machine":"m","row":{}})",           // ts not a text
      R"({"table":"t","id":1,"ts":null,"machine":"m","row":{}})",          // id not a text
      R"({"table":"t","id":"1","ts":null,"machine":"m","row":[]})",        // row not an object
      R"({"table":"t","id":"1","id":"2","ts":null,"machine":"m","row":{}})",  // member twice
      R"({"table":"t","id":"1","ts":null,"machine":"m","row":{"a":1,"a":2}})",  // column twice
      R"({"table":"t","id":"1","ts":null,"machine":"m","row":{}} x)",      // text after the object
      R"({"table":"t","id":"1","ts":null,"machine":"m","row":{})",         // cut short
  };
  for (const char* text : refused) EXPECT_THROW(parse_record_json(text), json::ParseError) << text;
}

TEST(RecordFilesTest, ReaderMessagesNamePositions) {
  try {
    parse_tombstone_json("{\n  \"table\": \"t\",\n  \"id\": \"1\"\n}");
    FAIL();
  } catch (const json::ParseError& e) {
    // A missing member is reported where the object ends: the closing brace is the first character
    // of the fourth line.
    EXPECT_EQ(std::string(e.what()), "missing field `deleted_at` at line 4 column 1");
  }
}

TEST(RecordFilesTest, PathsUseTheSanitizedId) {
  // Bars and the space become underscores while hyphens stay. The table name is the folder, and
  // the original id can't be read back from the path.
  EXPECT_EQ(record_file_path("investigation_links", "inv-1|equipment|eq 2|cause"),
            "records/investigation_links/inv-1_equipment_eq_2_cause.json");
  EXPECT_EQ(tombstone_file_path("kb_nodes", "a/b"), "tombstones/kb_nodes/a_b.json");
  EXPECT_EQ(restore_file_path("kb_nodes", "n"), "restored/kb_nodes/n.json");
  EXPECT_EQ(moved_file_path("machine", "etch:01"), "moved/machine/etch_01.json");
  EXPECT_EQ(tree_machine_file_path("m 1"), "machines/m_1.json");
}

TEST(RecordKeyTest, RecordIdsSplitIntoKeyRows) {
  const auto& links = *find_synced_table("investigation_links");
  const auto& nodes = *find_synced_table("kb_nodes");
  // The parts are matched to the key columns by position and stay text, so 7 comes back as "7" and
  // not as a number.
  EXPECT_EQ(key_row_of_record_id(links, "inv-1|equipment|7|cause"),
            (Json{{"investigation_id", "inv-1"}, {"entity_type", "equipment"}, {"entity_id", "7"},
                  {"link_role", "cause"}}));
  // Empty parts count: this id still splits into four, the second and the fourth being empty.
  EXPECT_EQ(key_row_of_record_id(links, "inv-1||7|"),
            (Json{{"investigation_id", "inv-1"}, {"entity_type", ""}, {"entity_id", "7"}, {"link_role", ""}}));
  // Three or five parts don't fit four key columns, so there is no result at all instead of a
  // partly filled key.
  EXPECT_FALSE(key_row_of_record_id(links, "inv-1|equipment|7"));
  EXPECT_FALSE(key_row_of_record_id(links, "a|b|c|d|e"));
  EXPECT_EQ(key_row_of_record_id(nodes, "n-1"), (Json{{"id", "n-1"}}));
  EXPECT_EQ(key_row_of_record_id(nodes, ""), (Json{{"id", ""}}));
  // One key column takes one part. The bar makes two, so this id is refused, while the empty id
  // above is one empty part and is accepted.
  EXPECT_FALSE(key_row_of_record_id(nodes, "n|1"));
}

TEST(RecordKeyTest, KeysAndStamps) {
  const auto& links = *find_synced_table("investigation_links");
  const auto& summaries = *find_synced_table("chat_session_summaries");
  const auto& nodes = *find_synced_table("kb_nodes");

  // The columns stand in another order than in the key, so the result shows that the table's order
  // decides.
  Json link = {{"link_role", "cause"}, {"entity_id", 7}, {"entity_type", "equipment"}, {"investigation_id", "inv-1"}};
  EXPECT_EQ(record_key(links, link), "inv-1|equipment|7|cause");
  link["entity_id"] = true;
  EXPECT_EQ(record_key(links, link), "inv-1|equipment|true|cause");
  link["entity_id"] = 1.5;
  EXPECT_EQ(record_key(links, link), "inv-1|equipment|1.5|cause");
  // Null and absent key columns both give no key, unlike an empty text, which is a valid part.
  link["entity_id"] = nullptr;
  EXPECT_FALSE(record_key(links, link));
  link.erase("entity_id");
  EXPECT_FALSE(record_key(links, link));

  // This table's key is session_id, and the id column has no say in it.
  EXPECT_EQ(record_key(summaries, Json{{"session_id", "s-1"}, {"id", "x"}}), "s-1");

  EXPECT_EQ(record_stamp(nodes, Json{{"updated_at", "2026-01-01"}}), "2026-01-01");
  EXPECT_FALSE(record_stamp(nodes, Json{{"updated_at", 5}}));  // written as "ts": null
  EXPECT_FALSE(record_stamp(nodes, Json{{"updated_at", nullptr}}));
  EXPECT_FALSE(record_stamp(nodes, Json::object()));
  EXPECT_FALSE(record_stamp(links, Json{{"created_at", "2026-01-01"}}));  // no timestamp column
}

}  // namespace
}  // namespace zelt::sync
