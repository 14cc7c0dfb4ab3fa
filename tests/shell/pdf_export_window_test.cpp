// The PDF export in the real web view under Xvfb: the three steps against a
// hidden view (typesetting state, block bottoms, values that are no text, a
// view that went), and whole exports read back with pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <future>
#include <regex>

#include <fmt/format.h>

#include "core/files.h"
#include "core/web_view_host.h"
#include "command_table/calls.h"
#include "documents/pdf_export/export_scripts.h"
#include "documents/pdf_export/page_layout.h"
#include "shell/support/command_output.h"
#include "shell/support/shell_fixture.h"
#include "support/tall_pdf.h"

namespace zelt::testing {
namespace {

using namespace std::chrono_literals;

// Runs hidden-view work on a worker thread while the test's own thread turns the main loop, and
// checks both the single steps and the finished PDF files. Step tests load a page with open_page
// and put scripts to it through evaluate, which starts the step on the worker and then pumps until
// the answer settles. Export tests send the whole command through call_sync or the page's bridge
// and read the file with outside tools. All of them share one temporary folder, which TMPDIR names
// for the length of a test, so nothing_left can look there for files an export did not remove.
class PdfExportWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  TempDir tmp;
  platform::WebViewHost& host = *platform::web_view_host_of(fx.core().hidden_windows());

  // The members are built before this body runs, so the fixture starts under the earlier TMPDIR
  // and only what is looked up afterwards sees the test's folder. The destructor body unsets it
  // before tmp is destroyed.
  PdfExportWindowTest() { ::setenv("TMPDIR", tmp.path().c_str(), 1); }
  ~PdfExportWindowTest() override { ::unsetenv("TMPDIR"); }

  // Runs `work` on a worker while this thread runs the main loop.
  template <class F>
  auto on_worker(F work) -> decltype(work()) {
    // launch::async forces a thread of its own; a deferred task would never report ready to the
    // zero-length wait below. The caller is held until the work is done, which is why the callers'
    // lambdas can capture locals by reference. An exception thrown in the work comes out of get()
    // here.
    auto done = std::async(std::launch::async, std::move(work));
    pump_until([&] { return done.wait_for(0s) == std::future_status::ready; }, 120s);
    return done.get();
  }

  // A hidden view on a page of its own, loaded.
  std::string open_page(const std::string& name, const std::string& html) {
    const auto file = tmp.path() / (name + ".html");
    write_file_atomic(file, html);
    platform::HiddenWindowSpec spec;
    spec.label = "zelt-pdf-" + name;
    // The address has to be set before the filter, whose capture copies it at that moment. The
    // filter then accepts this one address and refuses any other the view asks for.
    spec.address = "file://" + file.string();
    spec.width = 820;
    spec.height = 1160;
    spec.filter = [address = spec.address](std::string_view asked) { return asked == address; };
    on_worker([&] { host.open_view(spec); });
    const shell::WebWindow* window = fx.shell().windows().find(spec.label);
    EXPECT_TRUE(window && wait_loaded(window->view));
    return spec.label;
  }

  // The step's answer once it came: its text, or none for nothing.
  std::optional<std::string> answer_of(std::shared_ptr<platform::OneAnswer> answer) {
    // The main loop has to turn while the answer is outstanding, so the waiting is done by
    // pumping; the zero-length wait afterwards only picks up what has already settled.
    EXPECT_TRUE(pump_until([&] { return answer->settled(); }, 30s));
    return answer->wait_for(0s);
  }
  std::optional<std::string> evaluate(const std::string& label, std::string_view script) {
    return answer_of(on_worker([&] { return host.evaluate_text(label, std::string(script)); }));
  }

  Answer export_pdf(const std::string& html, const std::filesystem::path& path) {
    return on_worker([&] {
      return call_sync(fx.core(), "export_pdf_native", Json{{"args", {{"html", html}, {"path", path.string()}}}});
    });
  }

  // Looks for both kinds of remains: windows whose label starts with the export prefix, and
  // working files in the test's folder. open_page labels its views with the same prefix, so a view
  // left open by it would count as a remain too.
  bool nothing_left() {
    for (const auto& label : fx.shell().windows().labels())
      if (label.rfind("zelt-pdf-", 0) == 0) return false;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("zelt-export-", 0) == 0 || name.rfind("zelt-print-", 0) == 0) return false;
    }
    return true;
  }
};

TEST_F(PdfExportWindowTest, TheTypesettingStateFollowsThePagesMathJax) {
  struct Case {
    const char* story;
    const char* script;
    std::vector<std::string> first_answers;
    const char* last;
  };
  // first_answers are expected from back-to-back questions right after loading, so the 400 ms and
  // 200 ms timers must still be running then. The typesetting function has none, because its first
  // answer is not pinned down. A rejected start-up promise must end in "done" just as a resolved
  // one does.
  const Case cases[] = {
      {"no MathJax", "", {"done"}, "done"},
      {"a start-up promise that resolves later",
       "window.MathJax={startup:{promise:new Promise(function(r){setTimeout(r,400);})}};", {"pending"}, "done"},
      {"a start-up promise that is rejected",
       "window.MathJax={startup:{promise:new Promise(function(r,j){setTimeout(j,200);})}};", {"pending"}, "done"},
      {"a typesetting function", "window.MathJax={typesetPromise:function(){return Promise.resolve();}};", {}, "done"},
      {"neither promise nor typesetPromise", "window.MathJax={};", {"loading", "loading", "loading"}, "loading"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string label =
        open_page(fmt::format("math{}", n++), std::string("<!doctype html><p>x</p><script>") + c.script + "</script>");
    for (const auto& expected : c.first_answers)
      EXPECT_EQ(evaluate(label, pdf_export::kReadinessScript), std::optional<std::string>(expected)) << c.story;
    std::optional<std::string> state;
    // Asks again only while the state is "pending", up to 40 times with 100 ms between, so about
    // four seconds. "loading" ends the loop at once, which is how the empty MathJax object reaches
    // its last answer.
    for (int i = 0; i < 40; ++i) {
      state = evaluate(label, pdf_export::kReadinessScript);
      if (state != std::optional<std::string>("pending")) break;
      pump_for(100ms);
    }
    EXPECT_EQ(state, std::optional<std::string>(c.last)) << c.story;
    on_worker([&] { host.close_view(label); });
  }
}

TEST_F(PdfExportWindowTest, BlockBottomsAreInPageCoordinatesAndInDocumentOrder) {
  const std::string label = open_page(
      "blocks", "<!doctype html><body style='margin:0'><p>one</p><p>two</p><table><tr><td>cell</td></tr></table>"
                "<div style='height:3000px'></div></body>");
  // Three entries are expected: two paragraphs and the table. The tall division adds none, but
  // gives the page the height it needs to be scrolled.
  auto before = pdf_export::parse_layout(evaluate(label, pdf_export::kMeasuringScript).value_or(""));
  ASSERT_TRUE(before);
  ASSERT_EQ(before->b.size(), 3u);
  EXPECT_LT(before->b[0], before->b[1]);
  EXPECT_LT(before->b[1], before->b[2]);
  EXPECT_GT(before->h, 3000);
  // scrollTo returns undefined, which String turns into a non-empty text, so the && goes on to the
  // second half. That half is wrapped in String as well because a bare number would give no
  // answer.
  EXPECT_EQ(evaluate(label, "String(window.scrollTo(0,100)) && String(window.scrollY)"), std::optional<std::string>("100"));
  auto after = pdf_export::parse_layout(evaluate(label, pdf_export::kMeasuringScript).value_or(""));
  ASSERT_TRUE(after);
  // Positions taken relative to the viewport would all be 100 px smaller after the scroll; equal
  // lists show that the scroll offset is made up for.
  EXPECT_EQ(after->b, before->b);

  const std::string none = open_page("noblocks", "<!doctype html><div>only a division</div>");
  // A page without blocks must still give a layout that parses, with an empty list, which is
  // different from giving no layout.
  auto empty = pdf_export::parse_layout(evaluate(none, pdf_export::kMeasuringScript).value_or(""));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->b.empty());
}

TEST_F(PdfExportWindowTest, ValuesThatAreNoTextAndAGoneViewAnswerNothing) {
  const std::string label = open_page("values", "<!doctype html><p>x</p>");
  // The parentheses make {a:1} an object and not a block with a label. The plain text asked for
  // after the loop shows that the view still answers once a script has thrown.
  for (const char* script : {"1+1", "null", "undefined", "({a:1})", "(function(){throw new Error('no');})()"})
    EXPECT_EQ(evaluate(label, script), std::nullopt) << script;
  EXPECT_EQ(evaluate(label, "'text'"), std::optional<std::string>("text"));

  // A step started just before the window goes, and steps after it went.
  auto pending = on_worker([&] {
    // Starting and closing in one piece of work leaves no turn of the test between them. The
    // answer must still settle, with no value, and so must the steps asked of the closed label
    // afterwards.
    auto answer = host.evaluate_text(label, "new Promise(function(){})");
    host.close_view(label);
    return answer;
  });
  EXPECT_EQ(answer_of(pending), std::nullopt);
  EXPECT_EQ(evaluate(label, "'text'"), std::nullopt);
  EXPECT_EQ(answer_of(on_worker([&] { return host.page_pdf(label); })), std::nullopt);
}

// Paragraph i of varied length, marked at both ends so a split shows.
std::string numbered_paragraphs(int count) {
  std::string html = "<!doctype html><html><body style='font:16px serif'>";
  for (int i = 1; i <= count; ++i) {
    std::string words;
    // Gives 8 to 97 words: paragraph 1 has 8 + 37 = 45, paragraph 2 has 82, paragraph 3 has 8 +
    // 111 % 90 = 29. Lengths repeat only after 90 paragraphs, so page ends fall at many different
    // places in the text.
    for (int w = 0; w < 8 + (i * 37) % 90; ++w) words += " lorem";
    html += fmt::format("<p>Start{}{} End{}</p>", i, words, i);
  }
  html += "<table border='1'><tr><td>TableCell</td><td>Second</td></tr></table></body></html>";
  return html;
}

TEST_F(PdfExportWindowTest, AnExportCutsBetweenParagraphsIntoRootTwoPages) {
  const auto out = tmp.path() / "notes.pdf";
  Answer a = export_pdf(numbered_paragraphs(120), out);
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, Json());
  EXPECT_TRUE(nothing_left());

  // With a page range pdfinfo prints a size line for each page, so counting the size text must
  // give the page count. The height is the width times the square root of two: 728 × 1.41421 =
  // 1029.55.
  const std::string info = command_output("pdfinfo -f 1 -l 1000 '" + out.string() + "'");
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)"))) << info;
  const int count = std::stoi(pages[1]);
  EXPECT_GT(count, 3);
  std::size_t sized = 0;
  for (auto at = info.find("728 x 1029.55 pts"); at != std::string::npos; at = info.find("728 x 1029.55 pts", at + 1))
    ++sized;
  EXPECT_EQ(sized, static_cast<std::size_t>(count)) << info;

  // Text drawn outside a page's clip is still in the page: read each page's
  // slice alone, the rectangle under its top margin as high as its clip.
  const std::vector<std::string> slices = page_contents(read_file_or_throw(out));
  ASSERT_EQ(slices.size(), static_cast<std::size_t>(count));
  int next = 1;
  bool table = false;
  for (int p = 1; p <= count; ++p) {
    std::smatch clip;
    // Each page's content must begin with its clip: 36 points in from the left and 728 - 2 × 36 =
    // 656 wide. Only the height is captured, as it differs with where the page was cut.
    ASSERT_TRUE(std::regex_search(slices[p - 1], clip, std::regex("^q 36.00 [0-9.]+ 656.00 ([0-9.]+) re W n")))
        << slices[p - 1];
    // pdftotext measures from the top left, at 72 dots per inch unless told otherwise, so its
    // pixels are points here. The cast drops the fraction, so the area read never reaches below
    // the clip.
    const std::string text = command_output(fmt::format("pdftotext -f {0} -l {0} -x 36 -y 36 -W 656 -H {1} '{2}' -",
                                                        p, static_cast<int>(std::stod(clip[1])), out.string()));
    std::regex marks("(Start|End)(\\d+)\\b");
    // open starts afresh on each page while next runs on through the document. If Start3 were on
    // page 1 and End3 on page 2, open would still be set at the end of page 1, and End3 would find
    // it unset on page 2.
    bool open = false;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marks); it != std::sregex_iterator(); ++it) {
      const int number = std::stoi((*it)[2]);
      if ((*it)[1] == "Start") {
        EXPECT_EQ(number, next) << "page " << p;
        EXPECT_FALSE(open) << "page " << p;
        open = true;
      } else {
        EXPECT_TRUE(open) << "paragraph " << number << " split before page " << p;
        EXPECT_EQ(number, next) << "page " << p;
        open = false;
        ++next;
      }
    }
    EXPECT_FALSE(open) << "a paragraph runs past page " << p;
    table = table || text.find("TableCell") != std::string::npos;
  }
  // next moves on at each End mark, so 120 paragraphs in order leave it at 121; a lost last
  // paragraph would leave it lower.
  EXPECT_EQ(next, 121);
  EXPECT_TRUE(table);
  EXPECT_EQ(std::system(("qpdf --check '" + out.string() + "' > /dev/null").c_str()), 0);
}

TEST_F(PdfExportWindowTest, APageThatFitsIsOnePageAndTheExportStaysOnItsOwnPage) {
  const auto out = tmp.path() / "short.pdf";
  // The page writes into its own text whether it can see the bridge, then tries to move to another
  // local file. The exported text must be that of the first page, without the bridge.
  const std::string html =
      "<!doctype html><p id='r'>Own page</p><script>"
      "document.getElementById('r').textContent += window.__ZELT_IPC__ ? ' with bridge' : ' without bridge';"
      "setTimeout(function(){location.href='file:///etc/hostname';},0);</script>";
  Answer a = export_pdf(html, out);
  ASSERT_TRUE(a.ok) << a.value;
  const std::string info = command_output("pdfinfo '" + out.string() + "'");
  // The line break belongs to the match: without it 10 or 12 pages would pass as 1.
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  const std::string text = command_output("pdftotext '" + out.string() + "' -");
  EXPECT_NE(text.find("Own page without bridge"), std::string::npos) << text;
  EXPECT_TRUE(nothing_left());
}

// The front end asks for the export through its own bridge, as its note and
// page exports do, and gets the same file.
TEST_F(PdfExportWindowTest, TheFrontEndExportsThroughItsBridge) {
  WebKitWebView* main = fx.open_main();
  const auto out = tmp.path() / "from-page.pdf";
  const Json args{{"args", {{"html", numbered_paragraphs(60)}, {"path", out.string()}}}};
  // The arguments go in as JSON, which is also a JavaScript literal, so the HTML's quotes need no
  // escaping by hand. The catch turns a refused command into a value: r.ok tells whether the
  // script ran, and its inner "ok" whether the export did.
  JsResult r = run_js(main, "try { return { ok: true, value: await window.__ZELT_IPC__.invoke('export_pdf_native', " +
                                dump_compact(args) + ") }; } catch (e) { return { ok: false, error: String(e) }; }");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.value["ok"], Json(true)) << r.value.dump();
  EXPECT_EQ(r.value["value"], Json());
  const std::string info = command_output("pdfinfo '" + out.string() + "'");
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)"))) << info;
  EXPECT_GT(std::stoi(pages[1]), 1);
  EXPECT_TRUE(nothing_left());
}

TEST_F(PdfExportWindowTest, AnExportIntoAMissingFolderFailsAndLeavesNothing) {
  Answer a = export_pdf("<!doctype html><p>x</p>", tmp.path() / "missing" / "x.pdf");
  EXPECT_FALSE(a.ok);
  // The system's own message has to reach the caller. The export must not create the missing
  // folder, and its view and working files must be gone after a failure as well.
  EXPECT_NE(a.value.get<std::string>().find("No such file or directory"), std::string::npos) << a.value;
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "missing"));
  EXPECT_TRUE(nothing_left());
}

}  // namespace
}  // namespace zelt::testing
