// The Python runtime's download with no network to reach, in the real window:
// Settings opens by its title-bar button, "Download now" is clicked, and the
// Calculations item says the download stopped, in plain words that say what
// to check (never the HTTP library's), with "Try again", which tries once
// more with the same answer. Pictures at 1440×900 and 1000×700 go to the
// build folder.
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/json.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"
#include "support/http_server.h"

namespace zelt::testing {
namespace {

constexpr const char* kCalculations = ".settings-window [aria-label=\"Calculations\"]";

AppConfig downloading_from(const RefusingPort& nowhere) {
  AppConfig config;
  config.python.download_base = nowhere.url("/pyodide/");
  return config;
}

class PythonDownloadWindowTest : public ::testing::Test {
 protected:
  RefusingPort nowhere;
  ShellFixture fx{downloading_from(nowhere)};

  bool wait_for(WebKitWebView* view, const std::string& condition) {
    return wait_for_script(view, condition, std::chrono::seconds(30));
  }
  std::string calculations_text(WebKitWebView* view) {
    auto r = run_js(view, std::string("return document.querySelector('") + kCalculations + "')?.innerText ?? '';");
    return r.ok && r.value.is_string() ? r.value.get<std::string>() : "";
  }
};

TEST_F(PythonDownloadWindowTest, ADownloadWithNoNetworkSaysWhatToCheckAndOffersTryAgain) {
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar button[title=\"Settings\"]');"));
  ASSERT_TRUE(pointer_click(view, ".titlebar button[title=\"Settings\"]"));
  ASSERT_TRUE(wait_for(view, std::string("return !!document.querySelector('") + kCalculations + " button');"))
      << calculations_text(view);
  EXPECT_NE(calculations_text(view).find("Not downloaded yet"), std::string::npos) << calculations_text(view);

  ASSERT_TRUE(pointer_click(view, std::string(kCalculations) + " button", "Download now"));
  ASSERT_TRUE(wait_for(view, std::string("return !!document.querySelector('") + kCalculations + " .failed');"))
      << calculations_text(view);
  const std::string stopped = "The download stopped: could not download pyodide-lock.json: 127.0.0.1:" +
                              std::to_string(nowhere.port()) +
                              " did not accept the connection; check the network connection, and that the server is running.";
  EXPECT_NE(calculations_text(view).find(stopped), std::string::npos) << calculations_text(view);
  // The HTTP library's own words stay out of the window.
  EXPECT_EQ(calculations_text(view).find("Couldn't connect"), std::string::npos) << calculations_text(view);
  EXPECT_EQ(calculations_text(view).find("Could not resolve"), std::string::npos) << calculations_text(view);

  for (const WindowSize& size : kCheckedSizes) {
    if (size.width < 1000) continue;
    ASSERT_TRUE(resize_main(fx, view, size));
    run_js(view, std::string("document.querySelector('") + kCalculations + " button').scrollIntoView({ block: 'end' }); return true;");
    EXPECT_TRUE(save_window_picture(fx, view, std::string("python-download-stopped-") + size.name + ".png"));
  }

  // Trying again, still with nothing to reach, ends in the same sentence and the same button.
  ASSERT_TRUE(pointer_click(view, std::string(kCalculations) + " button", "Try again"));
  ASSERT_TRUE(wait_for(view, std::string("const b = document.querySelector('") + kCalculations +
                                 " button'); return !!b && b.textContent === 'Try again' && !!document.querySelector('" +
                                 kCalculations + " .failed');"));
  EXPECT_NE(calculations_text(view).find(stopped), std::string::npos) << calculations_text(view);
}

}  // namespace
}  // namespace zelt::testing
