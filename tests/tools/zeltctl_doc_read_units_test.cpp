/*
 * Reads documents through zeltctl's doc_read_units and checks the units that come back: a text
 * file as a single part, a range of PDF pages, and errors for an unsupported format and for a path
 * outside the data directory. All four requests go in one run, so a refusal must not stop the
 * lines after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "support/pdf_fixtures.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::run_lines;

// zeltctl of a development build finds the build tree's PDFium.
TEST(ZeltctlDocReadUnitsTest, DocumentsOfTheDataDirectoryReadAsUnits) {
  ZELT_REQUIRE_PDFIUM();
  testing::TempDir dir;
  const auto data = dir / "data";
  const auto documents = data / "documents";
  create_dirs(documents);
  write_file_atomic(documents / "notes.txt", std::string(30'000, 'w'));
  std::filesystem::copy_file(testing::PdfFixtures::get().ten_pages, documents / "ten.pdf");
  write_file_atomic(documents / "archive.tar.gz", "gz");
  write_file_atomic(dir / "outside.txt", "o");
  const auto answers = run_lines(
      data, {
                "doc_read_units " + args({{"path", (documents / "notes.txt").string()}}),
                "doc_read_units " + args({{"path", (documents / "ten.pdf").string()}, {"unit_start", 8}, {"unit_end", 20}}),
                "doc_read_units " + args({{"path", (documents / "archive.tar.gz").string()}}),
                "doc_read_units " + args({{"path", (dir / "outside.txt").string()}}),
            });
  ASSERT_EQ(answers.size(), 4u);
  // Thirty thousand characters still make one unit, and its text ends in a newline that the file
  // does not have.
  EXPECT_EQ(answers[0], R"(ok {"doc_format":"text","unit_kind":"document","total_units":1,"units":[{"n":1,"label":"Part 1","text":")" +
                            std::string(30'000, 'w') + R"(\n","low_text":false}]})");
  const auto pdf = testing_ctl::ok_value(answers[1]);
  EXPECT_EQ(pdf["total_units"], 10);
  // Units 8 to 20 were asked for and the file has ten pages, so the range ends at the last one: 8,
  // 9 and 10.
  ASSERT_EQ(pdf["units"].size(), 3u);
  EXPECT_EQ(pdf["units"][0]["n"], 8);
  EXPECT_EQ(pdf["units"][2]["n"], 10);
  // Index 1 is the second unit of the range, page 9, and its image reference uses the page's
  // number in the document.
  EXPECT_EQ(pdf["units"][1]["image_refs"], Json::array({"page:9"}));
  // Only the last extension counts, `.gz` and not `.tar.gz`.
  EXPECT_EQ(answers[2], R"(err "Unsupported format: .gz")");
  EXPECT_EQ(answers[3], R"(err "Access denied: path outside app data directory")");
}

}  // namespace
}  // namespace zelt
