/*
 * Checks the wording and figures that describe a set of changes to the user: the group and noun of
 * a table, a title for a record, changed lines and fields, sort order, computer labels and the
 * JSON form of the list. The functions under test are called directly on literal values, with no
 * database. Most tests are tables of edge cases, so a new rule usually needs only a new entry.
 * Text is counted in characters and sorted by bytes, which is why several cases use accented
 * letters.
 */
#include <gtest/gtest.h>

#include "sync/space/change_vocabulary.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {
namespace {

TEST(ChangeVocabularyTest, GroupsNounsAndDetailTables) {
  EXPECT_EQ(change_group_of_table("kb_documents"), "knowledge");
  EXPECT_EQ(change_group_of_table("equipment_registry"), "model");
  EXPECT_EQ(change_group_of_table("investigation_links"), "cases");
  EXPECT_EQ(change_group_of_table("workspace"), "files");
  // An unknown name falls back to the "files" group instead of failing.
  EXPECT_EQ(change_group_of_table("KB_NODES"), "files");  // names compare exactly
  EXPECT_EQ(change_group_of_table("workflow_profiles"), "profiles");
  EXPECT_EQ(change_group_of_table("chat_session_summaries"), "chats");
  EXPECT_EQ(noun_of_table("kb_nodes"), "node");
  EXPECT_EQ(noun_of_table("spine_ops_log"), "model change");
  EXPECT_EQ(noun_of_table("equipment_registry"), "machine");
  EXPECT_EQ(noun_of_table("workspace"), "file");
  // Every synced table has words of its own.
  for (const auto& t : synced_tables()) EXPECT_NE(noun_of_table(t.table), "file") << t.table;
  int detail = 0;
  for (const auto& t : synced_tables()) detail += is_detail_table(t.table);
  // A fixed total, so adding or removing a detail table among the synced tables means changing
  // this number on purpose.
  EXPECT_EQ(detail, 8);
  EXPECT_TRUE(is_detail_table("chat_messages"));
  EXPECT_FALSE(is_detail_table("chat_sessions"));
}

// The title comes from the first usable source: a title or name that is text and not blank, then
// the content, then a text id, then the word "record". A number does not count as text, so the id
// 42 gives "record", while an empty text id is returned as it is.
TEST(ChangeVocabularyTest, RecordTitles) {
  struct Case {
    std::string name;
    Json row;
    std::string title;
  };
  // 200 characters, of which the first 80 are all 'a', so a cut at the wrong end would show.
  const std::string long_name = std::string(150, 'a') + std::string(50, 'b');
  // 100 characters in 200 bytes. The limit of 80 characters keeps 160 bytes, and a limit in bytes
  // would stop after 40 characters.
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "\xc3\xa9";  // é, two bytes each
  const Case cases[] = {
      {"trimmed title wins", {{"title", "  Pump A  "}, {"name", "x"}}, "Pump A"},
      {"blank title gives way", {{"title", "   "}, {"name", "B"}}, "B"},
      {"title of another type gives way", {{"title", 5}, {"original_name", "manual.pdf"}}, "manual.pdf"},
      {"filename last of the names", {{"filename", "scan.png"}, {"content", "text"}}, "scan.png"},
      {"80 characters of a long name", {{"name", long_name}}, long_name.substr(0, 80)},
      {"characters, not bytes", {{"name", accented}}, accented.substr(0, 160)},
      {"content with white space collapsed", {{"content", "first\n\n  second"}}, "first second"},
      {"content of blanks only", {{"content", " \n "}, {"id", "n-1"}}, "n-1"},
      {"a number id", {{"id", 42}}, "record"},
      {"a text id", {{"id", "abc"}}, "abc"},
      {"an empty text id", {{"id", ""}}, ""},
      {"nothing", Json::object(), "record"},
  };
  for (const auto& c : cases) EXPECT_EQ(derive_record_title(c.row), c.title) << c.name;
}

// Only the part after the last dot counts, without regard to case. A name with no dot is taken
// whole, so "py" passes and "notes" does not, and "md.pdf" is judged by "pdf".
TEST(ChangeVocabularyTest, TextFileNames) {
  for (const char* name : {"README.MD", "py", "md", "a/b/c.Json", "x.tar.toml", "page.htm"})
    EXPECT_TRUE(is_text_file_name(name)) << name;
  for (const char* name : {"photo.png", "md.pdf", "notes", "notes.", "archive.tar.gz", "x.markdown"})
    EXPECT_FALSE(is_text_file_name(name)) << name;
}

// Lines are compared by how often each occurs, not by position, so moved lines cost nothing.
// "same" twice against once gives 0 added and 1 removed, and a changed line counts once on each
// side.
TEST(ChangeVocabularyTest, ChangedLines) {
  struct Case {
    std::string name, old_text, new_text;
    std::uint64_t added, removed;
  };
  const Case cases[] = {
      {"second line differs", "one\ntwo\n", "one\nTWO\n", 1, 1},
      {"only a carriage return", "one\r\ntwo\r\n", "one\ntwo\n", 0, 0},
      {"a line twice against once", "same\nsame\n", "same\n", 0, 1},
      {"moved lines", "a\nb\nc", "c\na\nb\n", 0, 0},
      {"last line without an end", "a\nb", "a\nb\nc", 1, 0},
      {"empty to two lines", "", "x\ny\n", 2, 0},
      {"no empty last line", "a\n", "a", 0, 0},
      {"undecodable bytes", "a\xff\n", "a\xfe\n", 0, 0},  // both become a U+FFFD line
  };
  for (const auto& c : cases) {
    auto [added, removed] = count_changed_lines(c.old_text, c.new_text);
    EXPECT_EQ(added, c.added) << c.name;
    EXPECT_EQ(removed, c.removed) << c.name;
  }
}

TEST(ChangeVocabularyTest, ChangedFields) {
  const std::string_view local[] = {"file_path"};
  // a is listed because the integer 1 and the float 1.0 differ, and c because null is not the same
  // as absent. The changed updated_at is ignored.
  EXPECT_EQ(list_changed_fields({}, Json{{"a", 1}, {"updated_at", "t1"}}, Json{{"a", 1.0}, {"updated_at", "t2"}, {"c", nullptr}}),
            (std::vector<std::string>{"a", "c"}));
  // Only b remains: the nested object differs just in the order of its names, file_path is passed
  // as local-only, and version and created_at are skipped even though each exists on one side
  // only.
  EXPECT_EQ(list_changed_fields(local,
                                Json{{"z", Json{{"k", 1}, {"j", 2}}}, {"file_path", "/a"}, {"version", 1}, {"b", "x"}},
                                Json{{"b", "y"}, {"z", Json{{"j", 2}, {"k", 1}}}, {"file_path", "/b"}, {"created_at", "c"}}),
            (std::vector<std::string>{"b"}));
  EXPECT_TRUE(list_changed_fields({}, Json{{"a", Json::array({1, 2})}}, Json{{"a", Json::array({1, 2})}}).empty());
  // Fields that vanished are reported too, sorted by name.
  EXPECT_EQ(list_changed_fields({}, Json{{"b", 1}, {"a", 1}}, Json::object()), (std::vector<std::string>{"a", "b"}));
}

// Leaves noun, detail and machine at their defaults, which the JSON test at the end relies on.
ChangeRow row(std::string group, std::string table, std::string title, std::string id = "") {
  ChangeRow r;
  r.kind = "A";
  r.group = std::move(group);
  r.table = std::move(table);
  r.title = std::move(title);
  r.id = std::move(id);
  return r;
}

// Groups come in a fixed order with unknown ones last, then tables by name, then titles. ASCII
// case is ignored, so ALPHA and alpha tie and keep their input order, which needs a stable sort.
// The accented É starts with a byte above any ASCII letter, so Élan follows zebra.
TEST(ChangeVocabularyTest, SortsByGroupTableAndTitle) {
  std::vector<ChangeRow> rows = {
      row("chats", "chat_sessions", "a"),       row("odd", "x", "a"),
      row("files", "workspace", "b.md"),         row("knowledge", "kb_nodes", "\xc3\x89lan"),  // Élan
      row("knowledge", "kb_nodes", "zebra"),     row("knowledge", "kb_documents", "Z"),
      row("profiles", "workflow_profiles", "p"), row("cases", "investigations", "c"),
      row("model", "spine_slots", "m"),          row("knowledge", "kb_nodes", "ALPHA", "first"),
      row("knowledge", "kb_nodes", "alpha", "second"),
  };
  sort_change_rows(rows);
  std::vector<std::string> order;
  // The id is appended because it is the only thing that shows which of the two tied rows came
  // first.
  for (const auto& r : rows) order.push_back(r.table + ":" + r.title + r.id);
  EXPECT_EQ(order, (std::vector<std::string>{"kb_documents:Z", "kb_nodes:ALPHAfirst", "kb_nodes:alphasecond",
                                             "kb_nodes:zebra", "kb_nodes:\xc3\x89lan", "spine_slots:m",
                                             "investigations:c", "workspace:b.md", "workflow_profiles:p",
                                             "chat_sessions:a", "x:a"}));
}

TEST(ChangeVocabularyTest, MachineLabels) {
  const std::map<std::string, std::string> names = {{"m-1", "Desk"}};
  // No machine at all stays empty; the fallback text is only for an id that has no known name.
  EXPECT_EQ(machine_label(std::nullopt, &names, "another computer"), std::nullopt);
  EXPECT_EQ(machine_label("m-1", &names, "another computer"), "Desk");
  EXPECT_EQ(machine_label("m-2", &names, "another computer"), "another computer");
  // A null map means that no names are available, so even a familiar id gets the fallback.
  EXPECT_EQ(machine_label("m-1", nullptr, "?"), "?");
}

TEST(ChangeVocabularyTest, ChangeListText) {
  EXPECT_EQ(dump_compact(write_change_list(ChangeList{})), "{\"rows\":[],\"folded\":{},\"left_out\":0}");
  ChangeList list;
  list.rows.push_back(row("files", "workspace", "a.md", "a.md"));
  // Given with kb_links first, but written in name order, which keeps the output the same for the
  // same counts.
  list.folded = {{"kb_links", 2}, {"chat_messages", 4}};
  list.left_out = 3;
  // The noun stays empty because the writer copies the row's fields and does not look words up by
  // table, and a missing machine is written as null.
  EXPECT_EQ(dump_compact(write_change_list(list)),
            "{\"rows\":[{\"kind\":\"A\",\"group\":\"files\",\"table\":\"workspace\",\"id\":\"a.md\",\"title\":"
            "\"a.md\",\"noun\":\"\",\"detail\":\"\",\"machine\":null}],\"folded\":{\"chat_messages\":4,"
            "\"kb_links\":2},\"left_out\":3}");
}

}  // namespace
}  // namespace zelt::sync
