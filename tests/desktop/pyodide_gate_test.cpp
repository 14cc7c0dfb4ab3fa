/*
 * Tests which pyodide: requests are admitted and how they are counted for each window, together
 * with the label rules this rests on. Status 0 means admitted and comes with the file name; 403
 * refuses the window, 404 a query, and 429 a window that has used up its requests. The counts live
 * in the object that the caller passes in, so they carry over from one call to the next and each
 * test starts with its own.
 */
#include <gtest/gtest.h>

#include "desktop/pyodide_gate.h"
#include "desktop/window_labels.h"

namespace zelt::desktop {
namespace {

TEST(PyodideGateTest, OnlyCalculationWindowsWithoutQueries) {
  struct Case {
    const char* label;
    const char* uri;
    int status;
    const char* file;
  };
  // A bare "?" with nothing after it is already a query and gets 404. An address without a path is
  // admitted with an empty file name, so admission says nothing about whether the file exists.
  const Case cases[] = {
      {"main", "pyodide://localhost/index.html", 403, ""},
      {"render-check-1", "pyodide://localhost/index.html", 403, ""},
      {"python-run-", "pyodide://localhost/index.html", 403, ""},
      {"python-run-1a", "pyodide://localhost/index.html", 403, ""},
      {"python-run-7", "pyodide://x/a.js?v=1", 404, ""},
      {"python-run-7", "pyodide://x/a.js?", 404, ""},
      {"python-run-7", "pyodide://x/a.js", 0, "a.js"},
      {"python-run-7", "pyodide://x/sub/pyodide.asm.wasm", 0, "sub/pyodide.asm.wasm"},
      {"python-run-7", "pyodide://x", 0, ""},
      {"python-run-7", "pyodide:relative", 0, ""},
  };
  for (const auto& c : cases) {
    PyodideRequestCounts counts;
    auto a = admit_pyodide_request(counts, c.label, c.uri);
    EXPECT_EQ(a.status, c.status) << c.label << " " << c.uri;
    EXPECT_EQ(a.file_name, c.file) << c.label << " " << c.uri;
  }
}

TEST(PyodideGateTest, EightyRequestsPerWindow) {
  PyodideRequestCounts counts;
  // The 80th request still passes and the 81st gets 429. The second window is admitted afterwards
  // because each label has its own count.
  for (int i = 0; i < 80; ++i) ASSERT_TRUE(admit_pyodide_request(counts, "python-run-1", "pyodide://x/f").admitted());
  EXPECT_EQ(admit_pyodide_request(counts, "python-run-1", "pyodide://x/f").status, 429);
  EXPECT_EQ(admit_pyodide_request(counts, "python-run-1", "pyodide://x/f").status, 429);
  EXPECT_TRUE(admit_pyodide_request(counts, "python-run-2", "pyodide://x/f").admitted());
  // Refused requests are not counted.
  PyodideRequestCounts other;
  admit_pyodide_request(other, "main", "pyodide://x/f");
  admit_pyodide_request(other, "python-run-3", "pyodide://x/f?q");
  EXPECT_TRUE(other.counts.empty());
}

TEST(PyodideGateTest, SeventeenLabelsAreForgottenWhenAnotherArrives) {
  PyodideRequestCounts counts;
  // Uses up window 0 first. Labels 1 to 16 then bring the table to 17 entries, the size at which
  // the next new label empties it.
  for (int i = 0; i < 80; ++i) admit_pyodide_request(counts, "python-run-0", "pyodide://x/f");
  for (int label = 1; label < 17; ++label) admit_pyodide_request(counts, "python-run-" + std::to_string(label), "pyodide://x/f");
  ASSERT_EQ(counts.counts.size(), 17u);
  // A label already counted does not empty the table.
  EXPECT_EQ(admit_pyodide_request(counts, "python-run-0", "pyodide://x/f").status, 429);
  EXPECT_EQ(counts.counts.size(), 17u);
  // A further label does: the exhausted window is served again.
  EXPECT_TRUE(admit_pyodide_request(counts, "python-run-99", "pyodide://x/f").admitted());
  // The table was emptied before the new label was counted, so that label is its one entry.
  EXPECT_EQ(counts.counts.size(), 1u);
  EXPECT_TRUE(admit_pyodide_request(counts, "python-run-0", "pyodide://x/f").admitted());
}

TEST(PyodideGateTest, SixteenLabelsAreKept) {
  PyodideRequestCounts counts;
  for (int label = 0; label < 16; ++label) admit_pyodide_request(counts, "python-run-" + std::to_string(label), "pyodide://x/f");
  // With 16 entries a new label is simply added as the 17th, so the table is emptied at 17 and not
  // before.
  admit_pyodide_request(counts, "python-run-16", "pyodide://x/f");
  EXPECT_EQ(counts.counts.size(), 17u);
}

TEST(PyodideGateTest, CountStopsAtItsLargestValue) {
  PyodideRequestCounts counts;
  // One more increment would wrap this count to 0 and admit the window again, so a refused request
  // must leave it as it is.
  counts.counts["python-run-5"] = 0xFFFFFFFFu;
  EXPECT_EQ(admit_pyodide_request(counts, "python-run-5", "pyodide://x/f").status, 429);
  EXPECT_EQ(counts.counts["python-run-5"], 0xFFFFFFFFu);
}

TEST(WindowLabelsTest, LabelRules) {
  EXPECT_TRUE(is_python_window_label("python-run-0"));
  EXPECT_TRUE(is_python_window_label("python-run-123"));
  EXPECT_FALSE(is_python_window_label("python-run-"));
  EXPECT_FALSE(is_python_window_label("python-run-1x"));
  // This is a full-width digit one, several bytes in UTF-8. Only ASCII digits count, even where a
  // character looks like a number.
  EXPECT_FALSE(is_python_window_label("python-run-１"));
  // Unlike the calculation label, this one needs nothing after its prefix, but the final hyphen is
  // required.
  EXPECT_TRUE(is_render_check_label("render-check-"));
  EXPECT_TRUE(is_render_check_label("render-check-abc"));
  EXPECT_FALSE(is_render_check_label("render-check"));
  EXPECT_FALSE(is_render_check_label("main"));
}

}  // namespace
}  // namespace zelt::desktop
