/*
 * Runs the attachment commands against a temporary data directory and checks both their answers
 * and what is left on disk. The fixture maps a session and an id to a folder below
 * chat-attachments, and a substitute MinerU takes the place of the real extraction tool. An
 * attachment's path through the commands is save, then register or read, then extract, which adds
 * extracted.md and an images folder beside the saved file, and at last delete. Names, ids and
 * links are tried at each of these steps, because they decide which path on disk a command
 * touches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/files/files_fixture.h"
#include "core/base64.h"
#include "support/substitute_mineru.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing_files::FilesCore;

struct AttachmentsTest : ::testing::Test {
  FilesCore f;
  testing::SubstituteMineru tool;

  // The substitute must be in the core before the first attachment_extract, so it goes in while
  // the fixture is built.
  AttachmentsTest() { tool.install(*f.t.core); }
  fs::path folder(const std::string& session, const std::string& id) const {
    return f.data() / "chat-attachments" / session / id;
  }
  static Json ids(const std::string& session, const std::string& id) { return {{"session_id", session}, {"id", id}}; }
  // Session "s" and id "a" are the defaults throughout, which is why the checks on disk look in
  // folder("s", "a").
  static Json named(const std::string& filename, Json args = ids("s", "a")) {
    args["filename"] = filename;
    return args;
  }
  // Takes raw bytes and encodes them here. It returns the whole Answer, so a test that expects
  // success can print the failure.
  Answer save(const std::string& filename, const std::string& bytes, Json args = ids("s", "a")) {
    args["filename"] = filename;
    args["data_base64"] = base64_encode(bytes);
    return f.call("attachment_save", args);
  }
};

TEST_F(AttachmentsTest, SavedBytesComeBackAndRegisterMeasuresThem) {
  const Answer saved = save("scan.pdf", "abc");
  ASSERT_TRUE(saved.ok) << saved.value;
  // Counts the decoded bytes: "abc" is 3, while its base64 text "YWJj" is 4.
  EXPECT_EQ(saved.value["size_bytes"], 3);
  EXPECT_TRUE(saved.value["storage_path"].get<std::string>().ends_with("chat-attachments/s/a/scan.pdf"));
  const Answer read = f.call("attachment_read_base64", named("scan.pdf"));
  ASSERT_TRUE(read.ok) << read.value;
  EXPECT_EQ(dump_compact(read.value), R"({"data_base64":"YWJj"})");
  const Answer registered = f.call("attachment_register", named("scan.pdf"));
  ASSERT_TRUE(registered.ok) << registered.value;
  // Registering measures the stored file afresh and must arrive at the same record that saving
  // gave.
  EXPECT_EQ(registered.value, saved.value);
  // The array form of a record reads the same.
  const Answer by_position = f.call("attachment_read_base64", Json::array({"s", "a", "scan.pdf"}));
  EXPECT_EQ(by_position.value, read.value);
}

TEST_F(AttachmentsTest, NamesThatAreNotOnePlainNameAreRefusedByEveryCommand) {
  const char* commands[] = {"attachment_save", "attachment_register", "attachment_read_base64", "attachment_extract"};
  struct Case {
    Json args;
    const char* refusal;
  };
  // The first four cases spoil the file name and the other five an id, each with the rest left
  // valid. The explicit length 8 keeps the zero byte inside "nul\0.png"; without it the string
  // would end at "nul" and pass as a plain name.
  const Case cases[] = {
      {named("a/b.png"), "Invalid filename"},
      {named("a\\b.png"), "Invalid filename"},
      {named("x..y.png"), "Invalid filename"},
      {named(std::string("nul\0.png", 8)), "Invalid filename"},
      {named("f.png", ids("s", "..")), "Invalid attachment id or session id"},
      {named("f.png", ids("s/t", "a")), "Invalid attachment id or session id"},
      {named("f.png", ids(".", "a")), "Invalid attachment id or session id"},
      {named("f.png", ids("s", "")), "Invalid attachment id or session id"},
      {named("f.png", ids("s", "a\\b")), "Invalid attachment id or session id"},
  };
  for (const char* command : commands)
    for (const auto& c : cases) {
      Json args = c.args;
      // Added for every command so that attachment_save cannot be refused for a missing field
      // instead of the bad name.
      args["data_base64"] = "YWJj";
      EXPECT_EQ(f.refusal(command, args), c.refusal) << command << " " << dump_compact(c.args);
    }
  // Registering creates the folder of a valid id, so its absence shows that names are checked
  // before any folder is made.
  EXPECT_FALSE(fs::exists(f.data() / "chat-attachments" / "s" / "a"));
}

TEST_F(AttachmentsTest, Base64WithALineBreakIsRefusedBeforeAnythingIsWritten) {
  Json args = named("scan.pdf");
  args["data_base64"] = "YWJj\nYWJj";
  // "YWJj" fills offsets 0 to 3, so the line break, byte 10, is reported at offset 4.
  EXPECT_EQ(f.refusal("attachment_save", args), "Invalid base64: Invalid symbol 10, offset 4.");
  EXPECT_FALSE(fs::exists(f.data() / "chat-attachments"));
}

TEST_F(AttachmentsTest, RegisteringBeforeTheBytesExistLeavesTheEmptyFolder) {
  EXPECT_EQ(f.refusal("attachment_register", named("later.pdf")),
            "Attachment file not found \u2014 write it before registering");
  // The folder is made before the file is looked for, so the refusal does not undo it and the
  // caller can write the bytes there next.
  EXPECT_TRUE(fs::is_directory(folder("s", "a")));
  EXPECT_TRUE(fs::is_empty(folder("s", "a")));
}

TEST_F(AttachmentsTest, ALinkAtTheAttachmentsNameIsNotFollowed) {
  testing::TempDir outside;
  write_file_atomic(outside / "private.txt", "private");
  create_dirs(folder("s", "a"));
  // The name itself is valid and lies in the right folder; what matters is that the entry there is
  // a link leading out of it.
  fs::create_symlink(outside / "private.txt", folder("s", "a") / "doc.pdf");
  for (const char* command : {"attachment_register", "attachment_read_base64", "attachment_extract"}) {
    const std::string refusal = f.refusal(command, named("doc.pdf"));
    // The system's text for refusing to go through a link. Just the start is compared, since what
    // follows may differ between commands.
    EXPECT_TRUE(refusal.starts_with("IO error: Too many levels of symbolic links")) << command << ": " << refusal;
  }
  // Saving needs bytes as well, so the arguments are built in place; otherwise the refusal could
  // be about the missing field.
  EXPECT_TRUE(f.refusal("attachment_save", [&] {
                 Json args = named("doc.pdf");
                 args["data_base64"] = "YWJj";
                 return args;
               }())
                  .starts_with("IO error: Too many levels of symbolic links"));
  EXPECT_EQ(read_file_or_throw(outside / "private.txt"), "private");
  // No arguments were recorded, so the extraction was refused before the tool was started.
  EXPECT_FALSE(tool.last_arguments());
}

TEST_F(AttachmentsTest, ExtractionWritesMarkdownAndImagesTwiceOverAndLeavesNoToolFolder) {
  ASSERT_TRUE(save("scan.pdf", "%PDF").ok);
  // The second round meets the markdown and images of the first and must replace them without an
  // error.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const Answer a = f.call("attachment_extract", named("scan.pdf"));
    ASSERT_TRUE(a.ok) << a.value;
    const std::string markdown = "# scan\n\n![first](images/p1.jpg)\n\ntext ![second](images/p2.png)\n";
    // The markdown is plain ASCII, so its size in bytes equals the number of characters reported.
    EXPECT_EQ(dump_compact(a.value), R"({"markdown_path":")" + (folder("s", "a") / "extracted.md").string() +
                                         R"(","image_filenames":["p1.jpg","p2.png"],"markdown_chars":)" +
                                         std::to_string(markdown.size()) + R"(,"page_count":5})");
    EXPECT_EQ(read_file_or_throw(folder("s", "a") / "extracted.md"), markdown);
    EXPECT_EQ(read_file_or_throw(folder("s", "a") / "images/p1.jpg"), "jpg");
    // Checked inside the loop, so a folder left by the first run cannot be hidden by the second.
    EXPECT_TRUE(tool.temporary_entries().empty());
  }
  EXPECT_EQ(tool.last_arguments()->at(1), (folder("s", "a") / "scan.pdf").string());
}

TEST_F(AttachmentsTest, ArtefactsAreReadOnlyFromInsideTheFolder) {
  ASSERT_TRUE(save("scan.pdf", "%PDF").ok);
  ASSERT_TRUE(f.call("attachment_extract", named("scan.pdf")).ok);
  testing::TempDir outside;
  write_file_atomic(outside / "hosts", "outside");
  // The link is made after the extraction. Its own path lies within the attachment's folder while
  // its target does not.
  fs::create_symlink(outside / "hosts", folder("s", "a") / "images" / "leak.jpg");
  const auto read = [&](const std::string& relative) {
    Json args = ids("s", "a");
    args["relative_path"] = relative;
    return f.call("attachment_read_relative", args);
  };
  struct Case {
    const char* relative;
    bool ok;
    std::string answer;
  };
  // The three "Invalid relative_path" cases can be told from the text alone: two hold "..", one is
  // absolute. "images/leak.jpg" looks harmless as text and is refused for where it leads. A
  // missing image gets its own "Not found" answer.
  const Case cases[] = {
      {"images/p1.jpg", true, R"({"data_base64":")" + base64_encode("jpg") + R"("})"},
      {"../x", false, R"("Invalid relative_path")"},
      {"/etc/hosts", false, R"("Invalid relative_path")"},
      {"images/../../x", false, R"("Invalid relative_path")"},
      {"images/leak.jpg", false, R"("Path escapes attachment directory")"},
      {"images/none.jpg", false, R"("Not found: attachment artifact: images/none.jpg")"},
  };
  for (const auto& c : cases) {
    const Answer a = read(c.relative);
    EXPECT_EQ(a.ok, c.ok) << c.relative;
    // Both outcomes are compared as JSON text, so an expected refusal carries its quotation marks.
    EXPECT_EQ(dump_compact(a.value), c.answer) << c.relative;
  }
}

TEST_F(AttachmentsTest, DeletingTwiceIsNoErrorAndDotIdsNeverEmptyTheTree) {
  ASSERT_TRUE(save("scan.pdf", "abc").ok);
  // A neighbour in the same session, which would disappear too if a deletion reached the session's
  // folder.
  ASSERT_TRUE(save("other.pdf", "def", ids("s", "b")).ok);
  // As path parts, "." and "." would name the whole chat-attachments folder, "s" with "" or "."
  // the whole session, and ".." with "s" a folder beside chat-attachments. Each has to be refused
  // before anything is removed.
  for (const auto& [session, id] : std::vector<std::pair<std::string, std::string>>{
           {".", "."}, {"s", ""}, {"s", "a/b"}, {"..", "s"}, {"s", "."}, {"s", "a\\b"}})
    EXPECT_EQ(f.refusal("attachment_delete", ids(session, id)), "Invalid id") << session << " " << id;
  EXPECT_TRUE(fs::exists(folder("s", "a") / "scan.pdf"));
  // The second round finds no folder and still answers null, so a caller may repeat a deletion.
  for (int run = 0; run < 2; ++run) {
    const Answer a = f.call("attachment_delete", ids("s", "a"));
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_TRUE(a.value.is_null());
  }
  EXPECT_FALSE(fs::exists(folder("s", "a")));
  EXPECT_TRUE(fs::exists(folder("s", "b") / "other.pdf"));
}

TEST_F(AttachmentsTest, AMissingFileOrToolGivesItsText) {
  EXPECT_EQ(f.refusal("attachment_extract", named("none.pdf")),
            "Attachment file not found: " + (folder("s", "a") / "none.pdf").string());
  ASSERT_TRUE(save("scan.pdf", "abc").ok);
  // Installing again with false takes the tool away while the saved file stays, so the refusal can
  // come from the tool alone.
  tool.install(*f.t.core, false);
  EXPECT_TRUE(f.refusal("attachment_extract", named("scan.pdf")).starts_with("MinerU not installed. Install with: "));
  EXPECT_FALSE(fs::exists(folder("s", "a") / "extracted.md"));
}

}  // namespace
}  // namespace zelt
