// Documents as the programs people use write them, read through both
// commands: every word the writer was given comes back (a letter-spaced
// heading, a form's filled values, a text box, a slide table's cells, a
// chart's labels, a formula's text), and what the page shows once is read
// once (a moved sentence, a text box written twice in its file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/json.h"
#include "support/pdf_fixtures.h"
#include "support/substitute_mineru.h"
#include "support/test_core.h"
#include "support/word_recall.h"
#include "support/written_documents.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

struct RecallCase {
  const char* story;
  const char* file;
  // The words the writer was given (tests/fixtures/documents/sources).
  std::string written;
  // A phrase the page shows once, which must be read once.
  std::string once;
  // Whether file_extract_text reads the kind without MinerU (it reads
  // workbooks as plain text).
  bool extracted = true;
};

const RecallCase kCases[] = {
    {"a filled PDF form: text fields, a choice, a check box and radio buttons (reportlab)", "service-report-form.pdf",
     "Service report: turbo pump. Serial number TX-4410-B. Measured pressure 2.5E-6 mbar. Technician Ana Ortiz. "
     "Leak test passed Yes. Result Pass.",
     "Result: Pass"},
    {"a PDF with letter-spaced headings and labels (LibreOffice)", "letter-spaced-manual.pdf",
     "Section 4 Chamber maintenance. Serial number TX-4410-B. Drawing ZT-200 Sheet 3 of 12. WARNING Vent the "
     "load lock before opening the lid and check the O-ring for cuts. The turbomolecular pump spins down in 20 "
     "minutes; do not move it before.",
     "Serial number TX-4410-B"},
    {"a word file with a tracked move, a text box, a footnote, a header and a footer (LibreOffice)",
     "pump-manual-changes.docx",
     "Pump maintenance. Drain the condensate after each shift. Replace the exhaust filter yearly. "
     "Check the oil level weekly. Warning: hot surface above 80 °C. Let the pump cool before service. "
     "Use filter kit FK-200. Pump manual, revision C. Company confidential.",
     "Check the oil level weekly."},
    {"a deck with a table and a bar chart (LibreOffice)", "chamber-settings.pptx",
     "Chamber settings. Setting Value Unit. Base pressure 5E-6 mbar. Heater set point 120 °C. "
     "Pump-down trend. Pump-down time per chamber. Chamber. Minutes. Before service. After service. "
     "Etch north. Etch south. Load lock.",
     "Base pressure\t5E-6\tmbar"},
    {"an .xls whose text formulas LibreOffice stored as the number 0", "release-labels.xls",
     "Host Release Label Twice build-01 12 Debian 12 24 build-02 11 build-02 runs Debian 12 22", "", false},
};

// A core that finds PDFium where `folders` say and no MinerU at all.
struct ReadingCore {
  explicit ReadingCore(std::vector<fs::path> folders) : t(config(std::move(folders))) {
    tool.install(*t.core, false);
    create_dirs(t.data_dir / "documents");
  }
  static AppConfig config(std::vector<fs::path> folders) {
    AppConfig c;
    c.pdfium.folders = std::move(folders);
    c.pdfium.system_library = "libpdfium-missing-for-tests.so";
    return c;
  }
  Answer call(const std::string& command, const fs::path& file) {
    return t.call(command, dump_compact(Json{{"args", {{"path", file.string()}}}}));
  }
  testing::TestCore t;
  testing::SubstituteMineru tool;
};

std::string units_text(const Json& units) {
  std::string text;
  for (const auto& unit : units["units"]) text += unit["text"].get<std::string>() + "\n";
  return text;
}

std::size_t occurrences(const std::string& text, const std::string& phrase) {
  std::size_t count = 0;
  for (auto at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + phrase.size())) ++count;
  return count;
}

void expect_read_whole_and_once(const RecallCase& c, const std::string& how, const std::string& text) {
  std::vector<std::string> missing;
  const double recall = testing::word_recall(c.written, text, &missing);
  std::string list;
  for (const auto& word : missing) list += " " + word;
  EXPECT_EQ(recall, 1.0) << c.story << ", " << how << ": missing" << list << "\nin: " << text;
  if (!c.once.empty()) EXPECT_EQ(occurrences(text, c.once), 1u) << c.story << ", " << how << "\nin: " << text;
}

TEST(WrittenDocumentsRecallTest, EveryWrittenWordIsReadOnceThroughBothCommands) {
  ZELT_REQUIRE_PDFIUM();
  testing::TempDir no_pdfium;
  ReadingCore with_pdfium({testing::build_pdfium_dir()});
  ReadingCore without_pdfium({no_pdfium.path()});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.story);
    const fs::path file = testing::copy_written_document(c.file, with_pdfium.t.data_dir / "documents");
    const Answer units = with_pdfium.call("doc_read_units", file);
    ASSERT_TRUE(units.ok) << units.value;
    expect_read_whole_and_once(c, "doc_read_units", units_text(units.value));
    if (fs::path(c.file).extension() == ".pdf") {
      const fs::path copy = testing::copy_written_document(c.file, without_pdfium.t.data_dir / "documents");
      const Answer basic = without_pdfium.call("doc_read_units", copy);
      ASSERT_TRUE(basic.ok) << basic.value;
      expect_read_whole_and_once(c, "doc_read_units without PDFium", units_text(basic.value));
    }
    if (!c.extracted) continue;
    const Answer extracted = with_pdfium.call("file_extract_text", file);
    ASSERT_TRUE(extracted.ok) << extracted.value;
    expect_read_whole_and_once(c, "file_extract_text", extracted.value["text"].get<std::string>());
  }
}

}  // namespace
}  // namespace zelt
