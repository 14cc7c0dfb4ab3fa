// Channel messages belong to the page that made the channel: once "main"
// shows a new load of its page, or is closed, a message to an old channel is
// refused and never reaches the new page.
#include <gtest/gtest.h>

#include "core/json.h"
#include "shell/support/shell_fixture.h"

namespace zelt::testing {
namespace {

TEST(ChannelPageTest, AChannelIsRefusedOnceItsPageIsLoadedAnewOrItsWindowCloses) {
  ShellFixture fx;
  WebKitWebView* view = fx.open_main();
  auto& events = fx.core().events();
  ASSERT_TRUE(pump_until([&] { return events.page_loads() >= 1; }));
  const std::uint64_t first = events.page_loads();
  EXPECT_TRUE(events.send_channel(1, first, Json("to the first page")));

  webkit_web_view_reload(view);
  ASSERT_TRUE(pump_until([&] { return events.page_loads() == first + 1; }));
  auto setup = run_js(view,
                      "window.__chan = [];"
                      "window.__ZELT_IPC__.registerChannel((i, m) => window.__chan.push([i, m]));"
                      "return true;");
  ASSERT_TRUE(setup.ok) << setup.error;
  EXPECT_FALSE(events.send_channel(1, first, Json("late, for the first page")));
  EXPECT_TRUE(events.send_channel(1, first + 1, Json("for the new page")));
  Json got;
  ASSERT_TRUE(pump_until([&] {
    got = run_js(view, "return window.__chan;").value;
    return got.size() == 1;
  }));
  EXPECT_EQ(got, Json::parse(R"([[0,"for the new page"]])")) << "the new page's channel counts from 0";

  fx.shell().destroy_window("main");
  ASSERT_TRUE(pump_until([&] { return fx.shell().windows().find("main") == nullptr; }));
  EXPECT_FALSE(events.send_channel(1, first + 1, Json("after the window closed")));
}

}  // namespace
}  // namespace zelt::testing
