// A citation chip's card in the real window at 1440×900, 1000×700 and
// 900×600 with the sidebar, the chat and the properties panel open: an
// answer kept in the chat's history cites a node at the end of its line, by
// the chat's right edge. With the pointer over the chip its card shows whole
// inside the window; it goes when the pointer leaves and on Escape, comes
// back with the pointer, and goes when a click opened the node, the pointer
// still over the chip. Each size is kept as a picture with the card shown.
#include <gtest/gtest.h>

#include "command_table/calls.h"
#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/page_value.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

constexpr const char* kCitedTitle = "Turbo pump bearing wear";

// Where the chip's last line ends, for the pointer: the chip may wrap.
constexpr const char* kChipEnd = R"JS(
  const chip = document.querySelector('[data-stage-layer="chat"] .md-citation');
  if (!chip) return null;
  const lines = chip.getClientRects();
  const r = lines[lines.length - 1];
  return [r.right - 6, r.top + r.height / 2];
)JS";

// Whether the card shows, and whether it is whole inside the window.
constexpr const char* kCard = R"JS(
  const card = document.querySelector('.md-chip-tip');
  if (!card) return null;
  const r = card.getBoundingClientRect();
  return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight && card.textContent.includes('Click to open');
)JS";

class ChipCardWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  std::string me;

  void sql(const std::string& statement, const Json& params) {
    Answer answer = call_sync(fx.core(), "db_execute", Json{{"args", {{"sql", statement}, {"params", params}, {"method", "run"}}}});
    ASSERT_TRUE(answer.ok) << answer.value.dump();
  }
};

TEST_F(ChipCardWindowTest, TheCitationCardStaysInsideTheWindowAndGoesWhenThePointerLeavesOrTheNodeOpens) {
  fx.prepare();
  me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  // The personal space the page's start made: a node, and a chat whose answer cites it.
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, confidence) VALUES ('n-bearing', ?, 'fact', ?, ?, 'approved', 0.9)",
      Json::array({me, kCitedTitle, "The bearings of the turbo pump wear after about 20,000 hours; the whine rises with the wear."}));
  sql("INSERT INTO chat_sessions (id, user_id, org_id, title) VALUES ('s-bearing', ?1, ?1, 'Turbo pump whine')", Json::array({me}));
  sql("INSERT INTO chat_messages (id, session_id, role, content) VALUES ('m-ask', 's-bearing', 'user', 'Why does the turbo pump whine?')",
      Json::array());
  sql("INSERT INTO chat_messages (id, session_id, role, content) VALUES ('m-answer', 's-bearing', 'assistant', ?)",
      Json::array({std::string("The whine rises as the bearings wear; replace them at the next service [Source: ") + kCitedTitle + "]"}));
  page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('button[aria-label=\"Chat history\"]');"));
  ASSERT_TRUE(open_all_panels(view));
  ASSERT_TRUE(pointer_click(view, "button[aria-label=\"Chat history\"]"));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.chat-session-open');"));
  ASSERT_TRUE(pointer_click(view, ".chat-session-open"));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"chat\"] .md-citation');"));

  bool opened = false;
  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    pump_for(std::chrono::milliseconds(300));
    Json at = page_value(view, kChipEnd);
    ASSERT_TRUE(at.is_array()) << at.dump();
    const double x = at[0].get<double>(), y = at[1].get<double>();

    // Over the chip: the card, whole inside the window.
    move_pointer(view, x, y);
    // The card shows at once and fills in once the node is read, which a loaded machine shows apart.
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.md-chip-tip')?.textContent.includes('Click to open');"));
    EXPECT_EQ(page_value(view, kCard), Json(true)) << page_value(view, "return document.querySelector('.md-chip-tip').getBoundingClientRect().toJSON();").dump();
    EXPECT_TRUE(save_window_picture(fx, view, std::string("citation-card-") + size.name + ".png"));
    // Away and back; Escape.
    move_pointer(view, x, y + 120);
    EXPECT_TRUE(wait_for_script(view, "return !document.querySelector('.md-chip-tip');"));
    move_pointer(view, x, y);
    EXPECT_TRUE(wait_for_script(view, "return !!document.querySelector('.md-chip-tip');"));
    press_key(view, GDK_KEY_Escape);
    EXPECT_TRUE(wait_for_script(view, "return !document.querySelector('.md-chip-tip');"));
    // Away until the page has seen the pointer leave (a busy page takes two quick moves as one), and back.
    move_pointer(view, x, y + 120);
    EXPECT_TRUE(wait_for_script(view, "return !document.querySelector('.md-citation:hover');"));
    move_pointer(view, x, y);
    EXPECT_TRUE(wait_for_script(view, "return !!document.querySelector('.md-chip-tip');"));

    // A click opens the node and the card goes, though the pointer stays over the chip.
    if (!opened) {
      click_at(view, x, y);
      ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active')?.dataset.tabId === 'kb-node-n-bearing';"));
      pump_for(std::chrono::milliseconds(300));
      EXPECT_EQ(page_value(view, "return !!document.querySelector('.md-chip-tip');"), Json(false));
      opened = true;
    }
    move_pointer(view, x, y + 120);
  }
}

}  // namespace
}  // namespace zelt::testing
