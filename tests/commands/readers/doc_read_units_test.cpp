/*
 * Calls the doc_read_units command through a test core and compares its answers for a PDF read
 * with PDFium, the same PDF read without it, refused paths and a long text file. ReaderCore builds
 * the core and a documents folder inside its data directory. A test places files in that folder
 * and then calls read, which wraps the arguments and returns the command's answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/json.h"
#include "support/pdf_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// A core whose PDFium search is the test's: the build tree's copy, or folders
// without it and a system library that does not exist.
struct ReaderCore {
  explicit ReaderCore(std::vector<fs::path> folders) : t(config(std::move(folders))) {
    create_dirs(t.data_dir / "documents");
  }
  // Static because it runs in the constructor's initializer list, before t exists. The system
  // library cannot be found, so the folders alone decide whether PDFium loads.
  static AppConfig config(std::vector<fs::path> folders) {
    AppConfig c;
    c.pdfium.folders = std::move(folders);
    c.pdfium.system_library = "libpdfium-missing-for-tests.so";
    return c;
  }
  fs::path document(const std::string& name) const { return t.data_dir / "documents" / name; }
  Answer read(const Json& args) { return t.call("doc_read_units", dump_compact(Json{{"args", args}})); }
  testing::TestCore t;
};

TEST(DocReadUnitsTest, APdfRangeAnswersItsPagesInTheRecordsShape) {
  ZELT_REQUIRE_PDFIUM();
  ReaderCore c({testing::build_pdfium_dir()});
  fs::copy_file(testing::PdfFixtures::get().ten_pages, c.document("ten.pdf"));
  // The file has ten pages, so a range of 8 to 20 is cut to pages 8, 9 and 10 instead of being
  // refused.
  const Answer a = c.read({{"path", c.document("ten.pdf").string()}, {"unit_start", 8}, {"unit_end", 20}});
  ASSERT_TRUE(a.ok) << a.value;
  const std::string page8 = testing::ten_page_text(8);
  const std::string page10 = testing::ten_page_text(10);
  // Compared as text, so the order of the fields counts too. Page 9 has no text, which sets
  // low_text and adds the page:9 reference; the other two pages have no image_refs key at all.
  EXPECT_EQ(dump_compact(a.value),
            R"({"doc_format":"pdf","unit_kind":"page","total_units":10,"units":[)"
            R"({"n":8,"label":"Page 8","text":")" + page8 + R"(","low_text":false},)"
            R"({"n":9,"label":"Page 9","text":"","low_text":true,"image_refs":["page:9"]},)"
            R"({"n":10,"label":"Page 10","text":")" + page10 + R"(","low_text":false}]})");
}

TEST(DocReadUnitsTest, WithoutPdfiumTheCoreReadsTheObjectModelsTextAndWarns) {
  testing::TempDir empty;
  ReaderCore c({empty.path(), empty / "nothing-here"});
  fs::copy_file(testing::PdfFixtures::get().ten_pages, c.document("ten.pdf"));
  const Answer a = c.read({{"path", c.document("ten.pdf").string()}, {"unit_start", 8}, {"unit_end", 20}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["total_units"], 10);
  ASSERT_EQ(a.value["units"].size(), 3u);
  // Drawing a page needs PDFium, so no unit offers a page reference here, not even page 9 with its
  // empty text.
  for (const auto& unit : a.value["units"]) EXPECT_FALSE(unit.contains("image_refs")) << unit;
  EXPECT_EQ(a.value["units"][0]["text"], testing::ten_page_text(8));
  bool warned = false;
  for (const auto& line : c.t.log->lines())
    warned |= line.level == LogLevel::Warn && line.message.find("pdfium unavailable") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(DocReadUnitsTest, TheGuardAndTheReadersRefusalsReachThePage) {
  testing::TempDir empty;
  ReaderCore c({empty.path()});
  testing::TempDir outside;
  write_file_atomic(outside / "notes.txt", "outside");
  write_file_atomic(c.document("archive.tar.gz"), "gz");
  write_file_atomic(c.document("notes.txt"), std::string(30'000, 'n'));
  struct Case {
    Json args;
    std::string answer;
  };
  // The outside file exists, so its refusal comes from the path guard and not from a failed
  // lookup. For archive.tar.gz only the last suffix is named.
  const Case cases[] = {
      {{{"path", (outside / "notes.txt").string()}}, R"("Access denied: path outside app data directory")"},
      {{{"path", c.document("missing.pdf").string()}},
       R"("Not found: File not found: )" + c.document("missing.pdf").string() + R"(")"},
      {{{"path", c.document("archive.tar.gz").string()}}, R"("Unsupported format: .gz")"},
  };
  for (const auto& k : cases) {
    const Answer a = c.read(k.args);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(dump_compact(a.value), k.answer);
  }
  // A start of 5 skips nothing in a text file: the first unit is still Part 1. A null unit_end is
  // accepted.
  const Answer text = c.read({{"path", c.document("notes.txt").string()}, {"unit_start", 5}, {"unit_end", nullptr}});
  ASSERT_TRUE(text.ok) << text.value;
  EXPECT_EQ(text.value["unit_kind"], "document");
  EXPECT_EQ(text.value["units"][0]["label"], "Part 1");
}

}  // namespace
}  // namespace zelt
