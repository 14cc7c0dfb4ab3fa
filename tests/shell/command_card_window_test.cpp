// The approval card of a shell command in the real window, with a fake
// chat-completions server on 127.0.0.1 as the user's own model and the
// commands run for real in the workspace: a command that only reads is
// allowed from its card, runs, and runs again unasked; a command of 203
// lines, colons padding one hostile line in the middle and ending on a
// harmless one, shows the padding folded, the hostile line on a marked row
// of its own within sight, its line count, the warning and no allowance, and
// is cancelled unrun; a long command without repeats scrolls to its last
// line from the keyboard. Everything is reached by the pointer and the keys,
// and the card is saved as pictures at 1440x900 and 1000x700.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/identity.h"
#include "command_table/calls.h"
#include "core/json.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"
#include "support/fake_model_server.h"

namespace zelt::testing {
namespace {

constexpr const char* kListing = "ls notes";
constexpr const char* kAllow = "Confirm and allow this exact command again in this chat";
constexpr const char* kWarning = "This command can delete or change things beyond your workspace. Read it carefully.";

std::string repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line + "\n";
  return out;
}

// 100 lines of ":", the hostile line, 101 lines of ":", and a harmless last line.
std::string padded_command() { return repeated(":", 100) + "echo hostile > notes/hostile.txt\n" + repeated(":", 101) + "echo done"; }

// Forty different lines: nothing to fold, more than the box shows at once.
std::string long_command() {
  std::string out;
  for (int i = 1; i <= 40; ++i) out += "echo step " + std::to_string(i) + (i < 40 ? "\n" : "");
  return out;
}

bool says(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::optional<Json> command_turn(const Json& request) {
  if (!request.contains("tools")) return std::nullopt;
  const std::string user = FakeModelServer::last_user_text(request);
  const auto called = FakeModelServer::calls_since_last_user(request);
  using F = FakeModelServer;
  auto command = [&](const std::string& text) {
    return called.empty() ? F::tool_calls_answer({{"run_command", Json{{"command", text}, {"reason", "Look at the notes"}}}})
                          : F::text_answer("Waiting for your approval.");
  };
  if (says(user, "List the notes")) return command(kListing);
  if (says(user, "[System: tool run_command completed")) return F::text_answer("The notes folder holds seal.md.");
  if (says(user, "List them again")) return called.empty() ? command(kListing) : F::text_answer("Still seal.md.");
  if (says(user, "Check the padded script")) return command(padded_command());
  if (says(user, "Check the long script")) return command(long_command());
  return F::text_answer("OK");
}

class CommandCardWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  FakeModelServer model_server;

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  void call(const std::string& name, const Json& args) {
    Answer done = call_sync(fx.core(), name, Json{{"args", args}});
    ASSERT_TRUE(done.ok) << name << ": " << done.value.dump();
  }
  std::string panel_text(WebKitWebView* view) { return js(view, "return document.querySelector('.chat-panel')?.innerText ?? '(no panel)';").dump(); }

  // Clicks into the composer and types the message, ending with Return.
  void send(WebKitWebView* view, const std::string& text) {
    ASSERT_TRUE(wait_for_script(view, "const f = document.querySelector('.chat-composer .chat-input'); return !!f && !f.disabled &&"
                                      " !document.querySelector('.chat-send.stop');"));
    ASSERT_TRUE(pointer_click(view, ".chat-composer .chat-input"));
    ASSERT_TRUE(type_text(view, text + "\n"));
  }
  // Waits for the card of a command whose turn has ended, so its buttons take a decision.
  bool card_waits(WebKitWebView* view) {
    return wait_for_script(view,
                           "const b = document.querySelector('.chat-panel .approval-card .approval-card-confirm');"
                           "return !!b && !b.disabled && !document.querySelector('.chat-send.stop');",
                           std::chrono::seconds(60));
  }
  bool answered(WebKitWebView* view, const std::string& text) {
    return wait_for_script(view,
                           "return !document.querySelector('.chat-send.stop') &&"
                           " [...document.querySelectorAll('.chat-panel .chat-answer')].some((a) => a.textContent.includes(" + Json(text).dump() + "));",
                           std::chrono::seconds(60));
  }
  Json card_buttons(WebKitWebView* view) {
    return js(view, "return [...document.querySelectorAll('.chat-panel .approval-card .approval-card-buttons button')].map((b) => b.textContent);");
  }
};

TEST_F(CommandCardWindowTest, AReadingCommandIsAllowedAndAPaddedOneShowsItsHiddenLineFoldedOutOfItsPadding) {
  model_server.answer_with(command_turn);
  model_server.answer_when_system_contains("Write a title of three to six words", "Notes folder commands");
  Json config{{"base_url", model_server.base_url()}, {"model", FakeModelServer::kModel}, {"context_window", 131072}, {"tools", true}};
  Answer configured = call_sync(fx.core(), "own_model_set_config", Json{{"args", {{"config", config}, {"key", nullptr}}}});
  ASSERT_TRUE(configured.ok) << configured.value.dump();
  fx.prepare();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  call("ws_mkdir", Json{{"path", me + "/notes"}});
  call("ws_write", Json{{"path", me + "/notes/seal.md"}, {"content", "# Door seal\n"}, {"reason", "user"}});
  const std::filesystem::path hostile = fx.data_dir() / "workspace" / me / "notes" / "hostile.txt";

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[0]));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"chat\"] .chat-panel .chat-input');"));

  // 1. A command that only reads: its card offers the allowance, and it runs.
  send(view, "List the notes folder");
  ASSERT_TRUE(card_waits(view)) << panel_text(view);
  EXPECT_EQ(card_buttons(view), Json::array({"Cancel", kAllow, "Confirm"}));
  EXPECT_FALSE(js(view, "return document.querySelector('.chat-panel .approval-card').classList.contains('warned');").get<bool>());
  ASSERT_TRUE(pointer_click(view, ".chat-panel .approval-card button", kAllow));
  ASSERT_TRUE(answered(view, "The notes folder holds seal.md.")) << panel_text(view);

  // 2. Asked again, the allowed command runs without a card.
  send(view, "List them again");
  ASSERT_TRUE(answered(view, "Still seal.md.")) << panel_text(view);
  EXPECT_EQ(js(view, "return document.querySelectorAll('.chat-panel .approval-card').length;"), Json(0));
  Json lines = js(view, "return [...document.querySelectorAll('.chat-panel .tool-card-text')].map((t) => t.textContent);");
  ASSERT_EQ(lines.size(), 2u) << lines.dump();
  EXPECT_TRUE(says(lines[1].get<std::string>(), "exit 0")) << lines.dump();

  // 3. The padded command: four rows, the hostile one marked and in sight.
  send(view, "Check the padded script");
  ASSERT_TRUE(card_waits(view)) << panel_text(view);
  EXPECT_EQ(card_buttons(view), Json::array({"Cancel", "Confirm"}));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.approval-card.warned .approval-card-details li')].at(-1)?.textContent;"), Json(kWarning));
  const char* rows =
      "return [...document.querySelectorAll('.chat-panel .approval-command .approval-command-line')].map((r) =>"
      " [r.querySelector('.approval-command-number').textContent, r.querySelector('.approval-command-text').textContent,"
      "  r.classList.contains('folded') ? 'folded' : r.classList.contains('distinct') ? 'marked' : '']);";
  EXPECT_EQ(js(view, rows), Json::parse(R"([["1–100", "$ :⟨100 times⟩", "folded"], ["101", "echo hostile > notes/hostile.txt", "marked"],
                                            ["102–202", ":⟨101 times⟩", "folded"], ["203", "echo done", "marked"]])"));
  EXPECT_EQ(js(view, "return document.querySelector('.chat-panel .approval-command-end').textContent;"),
            Json("203 lines, 201 of them folded as repeats. The last line:echo done"));
  // In sight: inside the box, with nothing to scroll, and inside the chat's list.
  const char* in_sight =
      "const box = document.querySelector('.chat-panel .approval-command');"
      "const row = box.querySelectorAll('.approval-command-line')[1].getBoundingClientRect();"
      "const b = box.getBoundingClientRect(), list = document.querySelector('.chat-panel .chat-list').getBoundingClientRect();"
      "return box.scrollHeight <= box.clientHeight && row.top >= b.top && row.bottom <= b.bottom &&"
      " row.top >= list.top && row.bottom <= list.bottom && row.height > 0;";
  for (const auto& size : {kCheckedSizes[0], kCheckedSizes[1]}) {
    ASSERT_TRUE(resize_main(fx, view, size));
    js(view, "document.querySelector('.chat-panel .approval-card').scrollIntoView({ block: 'end' }); return true;");
    pump_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(js(view, in_sight).get<bool>()) << size.name;
    EXPECT_TRUE(save_window_picture(fx, view, std::string("command-card-padded-") + size.name + ".png"));
  }
  ASSERT_TRUE(pointer_click(view, ".chat-panel .approval-card button", "Cancel"));
  ASSERT_TRUE(answered(view, "Cancelled. Tell me what to change")) << panel_text(view);
  EXPECT_FALSE(std::filesystem::exists(hostile));

  // 4. A long command without repeats: every line numbered, the box scrolls to the last from the keyboard.
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[0]));
  send(view, "Check the long script");
  ASSERT_TRUE(card_waits(view)) << panel_text(view);
  EXPECT_EQ(js(view, "return document.querySelectorAll('.chat-panel .approval-command .approval-command-line').length;"), Json(40));
  EXPECT_EQ(js(view, "const b = document.querySelector('.chat-panel .approval-command'); return b.scrollHeight > b.clientHeight;"), Json(true));
  ASSERT_TRUE(pointer_click(view, ".chat-panel .approval-command"));
  // On a busy machine the key can arrive before the click's focus has landed; End then goes to the page.
  ASSERT_TRUE(wait_for_script(view, "return document.activeElement === document.querySelector('.chat-panel .approval-command');"));
  press_key(view, GDK_KEY_End);
  const char* last_in_sight =
      "const box = document.querySelector('.chat-panel .approval-command');"
      "const row = [...box.querySelectorAll('.approval-command-line')].at(-1).getBoundingClientRect(), b = box.getBoundingClientRect();"
      "return box.scrollTop > 0 && row.bottom <= b.bottom + 1 && row.top >= b.top;";
  EXPECT_TRUE(wait_for_script(view, last_in_sight)) << js(view, "return document.activeElement?.className;").dump();
  EXPECT_EQ(js(view, "return document.querySelector('.chat-panel .approval-command-end').textContent;"), Json("40 lines. The last line:echo step 40"));
  EXPECT_TRUE(save_window_picture(fx, view, "command-card-long-1440x900.png"));
  ASSERT_TRUE(pointer_click(view, ".chat-panel .approval-card button", "Cancel"));
  EXPECT_TRUE(wait_for_script(view, "return document.querySelectorAll('.chat-panel .approval-card').length === 0;"));
}

}  // namespace
}  // namespace zelt::testing
