// The preview of a long PDF in the real window: a stored manual of 2,415
// pages is opened from the Documents section, "Preview Document" shows it,
// and it is scrolled page by page over 40 pages, each drawn before the next.
// Only the pages near what is shown have sheets, in a column as high as all
// the pages; only those keep their pictures; the page scrolled to stays in
// place while the pages around it are drawn; a page scrolled back to is drawn
// again, in a smaller window too, and so is the last page when the reader
// jumps to the end. (The web
// process's memory over such a scroll is measured by zelt_preview_bench.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "seed/setup.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/window_sizes.h"
#include "support/build_paths.h"
#include "support/pdf_builder.h"

namespace zelt::testing {
namespace {

using std::chrono::seconds;

constexpr int kPages = 2415;
constexpr int kScrolled = 40;

class PdfPreviewWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  void sql(const std::string& text, const Json& params) {
    Answer a = call_sync(fx.core(), "db_execute", Json{{"args", {{"sql", text}, {"params", params}, {"method", "run"}}}});
    ASSERT_TRUE(a.ok) << a.value.dump();
  }
};

TEST_F(PdfPreviewWindowTest, ALongManualHasSheetsOnlyNearTheViewAndDrawsPagesAgainWhenScrolledBack) {
  setup_app(fx.core());
  auto me = load_or_create_identity(fx.core(), fx.data_dir());
  const auto manual = fx.data_dir() / "documents" / "doc_1_service-manual.pdf";
  std::filesystem::create_directories(manual.parent_path());
  std::vector<PdfPage> pages;
  for (int n = 1; n <= kPages; ++n) pages.push_back(PdfPage{"Service manual, page " + std::to_string(n) + ": pump-down and seals."});
  write_pdf(manual, pages);
  const Json id = Json::array({me.id});
  sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Fab 2 workspace', ?1, 'personal')", id);
  sql("INSERT INTO users (id, org_id, name, email, role) VALUES (?1, ?1, 'Ada', '', 'engineer')", id);
  sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, status, page_count)"
      " VALUES ('doc_1', ?1, 'service-manual.pdf', 'Service manual.pdf', 'application/pdf', ?2, ?3, ?1, 'approved', ?4)",
      Json::array({me.id, manual.string(), static_cast<int>(std::filesystem::file_size(manual)), kPages}));

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.section-bar');"));
  ASSERT_EQ(js(view, click_text(".section-bar .section", "Documents")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.document-row-open');"));
  js(view, "document.querySelector('.document-row-open').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.document-actions');"));

  ASSERT_EQ(js(view, click_text(".document-actions button", "Preview Document")), Json(true));
  const std::string viewer = "const v = document.querySelector('.page-viewer');"
                             "const sheet = (n) => v.querySelector(`[data-page=\"${n}\"]`);"
                             "const drawn = (n) => !!sheet(n)?.querySelector('img');"
                             "const top = (n) => Math.round(sheet(n).getBoundingClientRect().top - v.getBoundingClientRect().top);"
                             "const sheets = () => [...v.querySelectorAll('.page-sheet')].map((s) => Number(s.dataset.page));";
  ASSERT_TRUE(wait_for_script(view, viewer + "return drawn(1);", seconds(30)));
  // The column is as high as all the pages (over 800 px each), with a handful of sheets in it.
  const Json column = js(view, viewer + "return [v.scrollHeight, sheets().length];");
  EXPECT_GT(column[0].get<double>(), kPages * 800.0) << column;
  EXPECT_LE(column[1].get<int>(), 6) << column;

  // Page by page, as a reader scrolls: each page is drawn before the next is brought into view.
  for (int n = 2; n <= kScrolled; ++n) {
    const std::string page = std::to_string(n);
    js(view, viewer + "v.scrollTop += top(" + page + ") - 8; return true;");
    ASSERT_TRUE(wait_for_script(view, viewer + "return drawn(" + page + ");", seconds(30)))
        << "page " << n << ": " << js(view, viewer + "return [v.scrollTop, sheets().map((p) => [p, top(p), sheet(p).textContent])];");
  }
  pump_for(std::chrono::milliseconds(300));
  // The page scrolled to is still where it was put, and the sheets follow each other without overlapping.
  const Json placed = js(view, viewer + "const s = sheets();"
                                        "return { at: top(" + std::to_string(kScrolled) + "), sheets: s, ordered: s.every((n, i) => i === 0 ||"
                                        " (n === s[i - 1] + 1 && sheet(n).getBoundingClientRect().top >= sheet(s[i - 1]).getBoundingClientRect().bottom)),"
                                        " held: s.filter(drawn) };");
  EXPECT_NEAR(placed["at"].get<double>(), 8, 2) << placed;
  EXPECT_EQ(placed["ordered"], Json(true)) << placed;
  EXPECT_LE(placed["sheets"].size(), 8u) << placed;
  for (const auto& page : placed["held"]) EXPECT_GE(page.get<int>(), kScrolled - 4) << placed;

  // Back at the start, the first page is drawn again; at the end, the last page is drawn.
  js(view, "document.querySelector('.page-viewer').scrollTop = 0; return true;");
  EXPECT_TRUE(wait_for_script(view, viewer + "return drawn(1) && top(1) > 0;", seconds(30)));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/pdf-preview.png"));
  // In a laptop's window the pages are narrower and lower: a page scrolled to still lands where it was put.
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[1]));
  const Json at_resize = js(view, viewer + "return [v.scrollTop, v.clientWidth, sheets().map((p) => [p, top(p)])];");
  js(view, viewer + "v.scrollTop += top(3) - 8; return true;");
  const Json at_scroll = js(view, viewer + "return [v.scrollTop, v.clientWidth, sheets().map((p) => [p, top(p)])];");
  EXPECT_TRUE(wait_for_script(view, viewer + "return drawn(3) && drawn(4);", seconds(30)));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_NEAR(js(view, viewer + "return top(3);").get<double>(), 8, 2)
      << at_resize << at_scroll << js(view, viewer + "return [v.scrollTop, v.clientWidth, sheets().map((p) => [p, top(p)])];");
  EXPECT_TRUE(save_window_picture(fx, view, "pdf-preview-1000x700.png"));
  js(view, "const v = document.querySelector('.page-viewer'); v.scrollTop = v.scrollHeight; return true;");
  EXPECT_TRUE(wait_for_script(view, viewer + "return drawn(" + std::to_string(kPages) + ");", seconds(30)))
      << js(view, viewer + "return sheets();");
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/pdf-preview-end.png"));
}

}  // namespace
}  // namespace zelt::testing
