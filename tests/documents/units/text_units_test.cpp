#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/files.h"
#include "documents/units/text_units.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using documents::read_text_units;

// `count` lines of `width` letters, each ended by `eol`.
std::string lines(int count, std::size_t width, const std::string& eol = "\n") {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::string(width, static_cast<char>('a' + i % 26)) + eol;
  return out;
}

struct Case {
  const char* what;
  std::string text;
  std::string unit_kind;
  std::vector<std::string> labels;
  std::vector<std::size_t> sizes;  // bytes of each unit's text
};

TEST(TextUnitsTest, SmallTextsAreWholeAndLargeOnesArePartsCutAtLineEnds) {
  const std::string crlf_20000 = lines(1000, 18, "\r\n");  // 20 bytes a line
  // A part closes once it holds 19,999 bytes before its last line end: 200
  // lines of 99 letters and "\n" make one of 20,000.
  const std::string crlf_20001 = crlf_20000 + "x";
  const Case cases[] = {
      {"20,000 bytes with CRLF", crlf_20000, "document", {"Document"}, {20'000}},
      // Split, the lines lose their "\r": 1,000 lines of 19 bytes and "x\n"
      // stay under the 19,999 bytes that close a part.
      {"20,001 bytes with CRLF", crlf_20001, "document", {"Part 1"}, {19'002}},
      {"30,000 bytes on one line", std::string(30'000, 'z'), "document", {"Part 1"}, {30'001}},
      {"a blank tail", lines(200, 99) + std::string(5'000, ' ') + "\n \n",
       "document", {"Part 1"}, {20'000}},
      {"two parts and a blank tail", lines(250, 99) + "  \n\t\n", "window", {"Part 1", "Part 2"}, {20'000, 5'000 + 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto units = documents::text_units(c.text);
    EXPECT_EQ(units.doc_format, "text");
    EXPECT_EQ(units.unit_kind, c.unit_kind);
    EXPECT_EQ(units.total_units, c.labels.size());
    ASSERT_EQ(units.units.size(), c.labels.size());
    for (std::size_t i = 0; i < units.units.size(); ++i) {
      EXPECT_EQ(units.units[i].n, i + 1);
      EXPECT_EQ(units.units[i].label, c.labels[i]);
      EXPECT_EQ(units.units[i].text.size(), c.sizes[i]) << i;
      EXPECT_FALSE(units.units[i].low_text);
      EXPECT_TRUE(units.units[i].image_refs.empty());
      if (c.labels[i] != "Document") {
        EXPECT_EQ(units.units[i].text.find('\r'), std::string::npos);
      }
    }
  }
  EXPECT_EQ(documents::text_units(crlf_20000).units[0].text, crlf_20000);
}

TEST(TextUnitsTest, AFileThatIsNotUtf8OrCannotBeReadFails) {
  testing::TempDir dir;
  write_file_atomic(dir / "bad.txt", "ok so far \xff\xfe");
  auto message = [](const std::filesystem::path& file) {
    try {
      read_text_units(file);
    } catch (const AppError& e) {
      return e.message();
    }
    return std::string("read");
  };
  EXPECT_EQ(message(dir / "bad.txt"), "Failed to read file as UTF-8: stream did not contain valid UTF-8");
  EXPECT_EQ(message(dir / "missing.txt").rfind("Failed to read file as UTF-8: ", 0), 0u);
  write_file_atomic(dir / "fine.txt", "caf\xc3\xa9\r\n");
  EXPECT_EQ(read_text_units(dir / "fine.txt").units.at(0).text, "caf\xc3\xa9\r\n");
}

}  // namespace
}  // namespace zelt
