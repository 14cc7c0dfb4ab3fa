// The preview of a long PDF in the real window: a stored manual of 2,415
// pages is opened from the Documents section, "Preview Document" shows it,
// and it is scrolled over 100 pages, each drawn before the next. The preview
// holds pictures only of the pages near what is shown, and a page scrolled
// back to is drawn again; the web process's memory before the preview opened
// and after the scroll is printed beside their ratio (the figure only).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "seed/setup.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"
#include "support/pdf_builder.h"

namespace zelt::testing {
namespace {

using std::chrono::seconds;

constexpr int kPages = 2415;
constexpr int kScrolled = 100;

// The resident memory of this process's web process, in MB (0 when not found).
double web_process_mb() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    if (!(stat >> pid >> name >> state >> parent)) continue;
    if (name != "(WebKitWebProces)" || parent != std::to_string(getpid())) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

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

TEST_F(PdfPreviewWindowTest, ALongManualScrolledOverAHundredPagesKeepsOnlyThePagesNearTheView) {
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
  pump_for(std::chrono::milliseconds(500));
  const double before = web_process_mb();

  ASSERT_EQ(js(view, click_text(".document-actions button", "Preview Document")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.page-viewer .page-sheet').length === " + std::to_string(kPages) + ";"));
  // Page by page, as a reader scrolls: each page is drawn before the next is brought into view.
  const std::string drawn = "const v = document.querySelector('.page-viewer');"
                            "const drawn = (n) => !!v.querySelector(`[data-page=\"${n}\"] img`);";
  for (int n = 1; n <= kScrolled; ++n) {
    const std::string page = std::to_string(n);
    js(view, drawn + "v.scrollTop = v.querySelector('[data-page=\"" + page + "\"]').offsetTop - 8; return true;");
    ASSERT_TRUE(wait_for_script(view, drawn + "return drawn(" + page + ");", seconds(30))) << "page " << n;
  }
  pump_for(std::chrono::milliseconds(500));
  const Json held = js(view, "return [...document.querySelectorAll('.page-viewer .page-sheet')].filter((s) => s.querySelector('img')).map((s) => Number(s.dataset.page));");
  const double after = web_process_mb();
  std::printf("[ pdf preview ] %d pages, scrolled over %d: web process %.0f MB before the preview, %.0f MB after (%.2f x); pictures held: %s\n",
              kPages, kScrolled, before, after, before > 0 ? after / before : 0.0, held.dump().c_str());
  EXPECT_LE(held.size(), 8u) << held;
  for (const auto& page : held) EXPECT_GE(page.get<int>(), kScrolled - 4) << held;

  // Back at the start, the first page is drawn again.
  js(view, "document.querySelector('.page-viewer').scrollTop = 0; return true;");
  EXPECT_TRUE(wait_for_script(view, drawn + "return drawn(1);", seconds(30)));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/pdf-preview.png"));
}

}  // namespace
}  // namespace zelt::testing
