// render_check_run through the dispatcher, with a scripted hidden-window seam
// standing in for the shell: the test plays the page's navigations.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <mutex>

#include "commands/render_check/check_host_page.h"
#include "core/files.h"
#include "core/form_urlencoded.h"
#include "core/report_hosts.h"
#include "command_table/calls.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

constexpr const char* kToken = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

// Windows that exist only as their specs; `page` plays each one's page right
// after it opens, through the window's own filter.
class ScriptedWindows : public platform::HiddenWindows {
 public:
  using Page = std::function<void(ScriptedWindows&, const std::string& label)>;
  // Runs inside open, on the thread that opens the window. A report can therefore arrive before
  // the command has begun to wait, and must be kept for it.
  Page page;
  std::vector<platform::HiddenWindowSpec> opened;  // without their filters

  // Registers the window under the lock but plays the page after releasing it, because the page
  // calls navigate or destroy, which take the same mutex and would deadlock.
  void open(platform::HiddenWindowSpec spec) override {
    std::string label = spec.label;
    {
      std::lock_guard lock(mutex_);
      // One window for each label; the caller gets this sentence back as the command's error.
      if (filters_.count(label)) throw std::runtime_error("a window labelled " + label + " is already open");
      filters_[label] = std::move(spec.filter);
      // The map must hold the only stored filter. A copy left in opened would outlive destroy and
      // keep alive whatever the filter owns.
      spec.filter = nullptr;
      opened.push_back(std::move(spec));
    }
    if (page) page(*this, label);
  }
  void evaluate(const std::string&, const std::string&) override {}
  bool is_open(const std::string& label) override {
    std::lock_guard lock(mutex_);
    return filters_.count(label) > 0;
  }
  void destroy(const std::string& label) override {
    // Declared before the lock, so it is destroyed after the mutex is released. Whatever the
    // filter owns is then let go without the lock held.
    platform::NavigationFilter gone;
    std::lock_guard lock(mutex_);
    auto it = filters_.find(label);
    // Destroying a window that is already gone does nothing, so the page and the command may both
    // do it.
    if (it == filters_.end()) return;
    gone = std::move(it->second);
    filters_.erase(it);
  }
  std::vector<std::string> labels() override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [label, filter] : filters_) out.push_back(label);
    return out;
  }
  // A navigation of the window's page; what its filter decided.
  bool navigate(const std::string& label, const std::string& address) {
    // Copied out and run without the lock, so the filter stays alive even if the window is
    // destroyed meanwhile. An unknown label makes at throw.
    platform::NavigationFilter filter;
    {
      std::lock_guard lock(mutex_);
      filter = filters_.at(label);
    }
    return filter(address);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, platform::NavigationFilter> filters_;
};

std::string report_address(const std::string& token, const std::string& report) {
  // Form encoding keeps braces, quotes and ampersands in the report from breaking up the query.
  return "https://" + std::string(kRenderCheckReportHost) + "/report?" + write_form_pairs({{"t", token}, {"r", report}});
}

// A fresh data directory, scripted windows and a core for each test. The members build on one
// another in the order they are declared, so that order matters; the temporary folder is first and
// is thus removed last, after the core is gone.
struct CheckFixture : ::testing::Test {
  TempDir root;
  std::filesystem::path data_dir = root.path() / "data";
  std::filesystem::path preview = data_dir / "html-preview";
  std::shared_ptr<ScriptedWindows> windows = std::make_shared<ScriptedWindows>();
  std::unique_ptr<Core> core;

  CheckFixture() {
    CoreDeps deps;
    deps.paths = std::make_shared<platform::FixedAppPaths>(data_dir);
    deps.windows = windows;
    core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
    create_dirs(preview);
    write_file_atomic(preview / "check-1a.html", "<p>page</p>");
  }

  // The defaults pass every check, so a test only names what it changes. The wait of 1000 ms is
  // the shortest the command allows, which keeps the tests that time out short.
  Answer check(const std::string& file_name = "check-1a.html", const std::string& token = kToken,
               double width = 960, std::uint64_t timeout_ms = 1000) {
    return call_sync(*core, "render_check_run",
                     Json{{"fileName", file_name}, {"token", token}, {"width", width}, {"timeoutMs", timeout_ms}});
  }
};

TEST_F(CheckFixture, ArgumentsAreCheckedBeforeAnyWindowOpens) {
  struct Case {
    std::string file_name;
    std::string token;
    std::string error;
  };
  // The last row has a well-formed name but no file behind it, so it gets a different sentence
  // from the malformed names.
  const Case cases[] = {
      {"check-.html", kToken, "not a check page: check-.html"},
      {"Check-1a.html", kToken, "not a check page: Check-1a.html"},
      {"check-1a.htm", kToken, "not a check page: check-1a.htm"},
      {"check-1a.html", "", "bad token"},
      {"check-1a.html", "a_b", "bad token"},
      {"check-1a.html", std::string(65, 'a'), "bad token"},
      {"check-ff.html", kToken, "no check page check-ff.html"},
  };
  for (const auto& c : cases) {
    Answer answer = check(c.file_name, c.token);
    EXPECT_FALSE(answer.ok) << c.file_name;
    EXPECT_EQ(answer.value, Json(c.error)) << c.file_name;
  }
  // A folder with a valid name does not count as a check page.
  create_dirs(preview / "check-ab.html");
  EXPECT_EQ(check("check-ab.html").value, Json("no check page check-ab.html"));
  EXPECT_TRUE(windows->opened.empty());
}

TEST_F(CheckFixture, TheReportComesBackAndTheWindowIsGone) {
  windows->page = [](ScriptedWindows& w, const std::string& label) {
    EXPECT_TRUE(w.navigate(label, "about:blank"));
    EXPECT_FALSE(w.navigate(label, "https://example.com/"));
    EXPECT_FALSE(w.navigate(label, report_address("wrong", "{\"x\":0}")));
    // Answered false although the report is accepted: the address only carries the report and is
    // never visited.
    EXPECT_FALSE(w.navigate(label, report_address(kToken, "{\"finished\":true}")));
  };
  // Both numbers are below their minimum: the width of 100 becomes the 320 expected below, and the
  // wait of 0 becomes 1000 ms.
  Answer answer = check("check-1a.html", kToken, 100, 0);
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  // The report comes back as a string, not as a parsed object.
  EXPECT_EQ(answer.value, Json("{\"finished\":true}"));
  ASSERT_EQ(windows->opened.size(), 1u);
  const auto& spec = windows->opened[0];
  // The token is part of the label, so two checks with different tokens can be open together.
  EXPECT_EQ(spec.label, std::string("render-check-") + kToken);
  EXPECT_EQ(spec.title, "Zelt render check");
  EXPECT_EQ(spec.width, 320);
  EXPECT_EQ(spec.height, 900);
  EXPECT_TRUE(spec.private_browsing);
  std::string host_path = path_text(preview / "check-host.html");
  EXPECT_TRUE(spec.address.starts_with("asset://localhost/%2F")) << spec.address;
  // The page address travels inside p, so the leading slash of its path is encoded twice and shows
  // as %252F.
  EXPECT_NE(spec.address.find("check-host.html?t=" + std::string(kToken) + "&p=asset%3A%2F%2Flocalhost%2F%252F"),
            std::string::npos)
      << spec.address;
  EXPECT_TRUE(windows->labels().empty());
}

TEST_F(CheckFixture, NoReportOrABrokenChannelAnswersNull) {
  // A wrong token only: the call waits its time out.
  windows->page = [](ScriptedWindows& w, const std::string& label) {
    w.navigate(label, report_address("other", "{}"));
  };
  Answer answer = check();
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_TRUE(answer.value.is_null());
  // The window destroyed while the call waits a minute ("main" closed): null at once.
  windows->page = [](ScriptedWindows& w, const std::string& label) { w.destroy(label); };
  // Destroying the window drops its filter and closes the report channel. A closed channel is
  // answered like a timeout, with null and no error.
  answer = check("check-1a.html", kToken, 960, 60000);
  EXPECT_TRUE(answer.ok && answer.value.is_null()) << answer.value.dump();
  EXPECT_TRUE(windows->labels().empty());
}

TEST_F(CheckFixture, AnOversizedReportFailsTheCall) {
  windows->page = [](ScriptedWindows& w, const std::string& label) {
    // One byte over the limit of 65536.
    w.navigate(label, report_address(kToken, std::string(65537, 'x')));
  };
  Answer answer = check();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json("the page sent a report of 64 KB, more than a check can produce"));
  EXPECT_TRUE(windows->labels().empty());
}

TEST_F(CheckFixture, ARefusedWindowAnswersTheShellsSentence) {
  // A check of the same token still open: the label is taken.
  windows->page = [this](ScriptedWindows& w, const std::string& label) {
    windows->page = nullptr;
    // Runs while the first check is still inside open, so its label is already registered.
    Answer second = check();
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.value, Json("a window labelled " + label + " is already open"));
    // This works only if the refused call left the first window alone: had it destroyed the
    // window, the label would be gone and navigate would throw.
    w.navigate(label, report_address(kToken, "first"));
  };
  EXPECT_EQ(check().value, Json("first"));

  // The same data directory but no windows given, so the page is found and the call fails only
  // when it tries to open one.
  CoreDeps deps;
  deps.paths = std::make_shared<platform::FixedAppPaths>(data_dir);
  Core headless(platform::with_linux_seams(std::move(deps)));
  Answer answer = call_sync(headless, "render_check_run",
                            Json{{"fileName", "check-1a.html"}, {"token", "t"}, {"width", 960.0}, {"timeoutMs", 1}});
  EXPECT_EQ(answer.value, Json(std::string(platform::kNoHiddenWindows)));
}

TEST_F(CheckFixture, TheHostPageIsRewrittenOnlyWhenItDiffers) {
  auto host = preview / "check-host.html";
  windows->page = [](ScriptedWindows& w, const std::string& label) {
    w.navigate(label, report_address(kToken, "{}"));
  };
  // Any content that differs from the template is replaced on the next check.
  write_file_atomic(host, "edited by hand");
  ASSERT_TRUE(check().ok);
  EXPECT_EQ(read_file(host), std::string(render_check::check_host_template()));

  // An equal file is not touched: its modification time stays.
  struct timespec old_time[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), old_time, 0), 0);
  ASSERT_TRUE(check().ok);
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

  // The template names the report host the filter listens for, and the title.
  std::string page(render_check::check_host_template());
  // If the template and the filter named different hosts, the page's reports would never be
  // recognised and checks would end in null.
  EXPECT_NE(page.find("https://" + std::string(kRenderCheckReportHost) + "/report?t="), std::string::npos);
  EXPECT_NE(page.find("<title>Zelt render check</title>"), std::string::npos);
  // The closing quote is part of the search, so adding a further permission after this one also
  // fails the test.
  EXPECT_NE(page.find("\"allow-scripts\""), std::string::npos);
}

TEST_F(CheckFixture, AnUnwritableHostPageFailsWithTheSystemsText) {
  std::filesystem::remove_all(preview / "check-host.html");
  // A folder that is not empty cannot be replaced by a file, so the write must fail.
  create_dirs(preview / "check-host.html" / "inside");  // a folder where the file goes
  Answer answer = check();
  EXPECT_FALSE(answer.ok);
  // Only the start is compared, because the rest is the system's own wording.
  EXPECT_TRUE(answer.value.get<std::string>().starts_with("could not write the check host: ")) << answer.value.dump();
  // The host page is written before a window is opened, so a failed write leaves no window behind.
  EXPECT_TRUE(windows->opened.empty());
}

}  // namespace
}  // namespace zelt::testing
