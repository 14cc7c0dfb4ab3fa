// The chat panel in the real window, with a fake chat-completions server on
// 127.0.0.1 as the user's own model, scripted by what each request holds: a
// streamed answer with a table, a display formula and a flowchart; a turn
// that looks things up with four reading tools before it answers; a new file
// written after its card is confirmed, and the turn that follows; an edit
// confirmed, whose earlier text the versions keep; and the conversation
// opened again after the page starts anew. The panel is saved as pictures in
// the build folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/identity.h"
#include "core/files.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"
#include "support/fake_model_server.h"

namespace zelt::testing {
namespace {

// The first step waits for a table, a display formula and a drawn diagram, so this answer must
// keep one of each or that wait runs to its 60-second limit. The doubled backslashes are for C++
// alone: "\\frac" is sent as \frac.
constexpr const char* kLimits =
    "The chamber must hold its vacuum within **0.2 mTorr/min** [BW300 Service Manual.pdf, p.64].\n\n"
    "| Check | Limit | Source |\n"
    "|---|---|---|\n"
    "| Rate of rise | 0.2 mTorr/min | p.64 |\n"
    "| Base pressure | 5e-7 mbar | p.62 |\n\n"
    "The rate of rise follows from the chamber volume:\n\n"
    "$$Q = V \\frac{\\Delta p}{\\Delta t}$$\n\n"
    "```mermaid\n"
    "flowchart LR\n"
    "  A[Rate of rise high] --> B{Door seal clean?}\n"
    "  B -- no --> C[Clean the seal]\n"
    "  B -- yes --> D[Helium leak check]\n"
    "```\n";

// The test recognises this answer by the words "is the likely cause", matched against the text the
// page renders. Those words therefore stay free of Markdown marks, which rendering would remove.
constexpr const char* kCause =
    "The **chamber door seal** is the likely cause: your leak-check note records a rise after the door service, "
    "and a worn seal causes the leak rate to climb [BW300 Service Manual.pdf, p.66].";

// seed_space puts this text at notes/leak-check.md. The second turn reads it there, and the
// mention step later finds the file by typing "@leak".
constexpr const char* kLeakCheckNote =
    "# Leak check after a door service\n\nRate of rise 0.5 mTorr/min after the door seal was refitted.\n";
constexpr const char* kProcedure = "# Leak check\n\n1. Pump the chamber down.\n";
// Must equal kProcedure after the replacement scripted in edit_workspace_file, down to the last
// newline, because the file on disk is compared with it whole. Change one of the three and the
// others have to follow.
constexpr const char* kEdited = "# Leak check\n\n1. Pump the chamber down.\n2. Spray helium around the door seal.\n";

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The conversation, by what the request holds: the user's words and the
// tools already called for them.
std::optional<Json> scripted_turn(const Json& request) {
  // Checked before the user's words are looked at, so a request without tools gets no scripted
  // answer even when it quotes one of the questions below.
  if (!request.contains("tools")) return std::nullopt;  // titles and recaps answer as they like
  const std::string user = FakeModelServer::last_user_text(request);
  // The script keeps no state of its own: its place in a turn is worked out from each request. The
  // count starts again at each new user message, so an empty list means the first request of a
  // turn.
  const auto called = FakeModelServer::calls_since_last_user(request);
  using F = FakeModelServer;
  if (holds(user, "leak check limits")) return F::text_answer(kLimits);
  if (holds(user, "Why does the chamber leak")) {
    if (called.empty()) return F::tool_calls_answer({{"search_kb", Json{{"query", "chamber leak rate"}}}});
    // The turn advances by the number of calls made: none gives the knowledge search, one gives
    // three calls together, and the next request then holds 1 + 3 = 4 and falls through to the
    // answer. A changed number of calls here also changes the card count and the "4 actions" label
    // the test expects.
    if (called.size() == 1)
      return F::tool_calls_answer({{"read_workspace_file", Json{{"path", "notes/leak-check.md"}}},
                                   {"search_materials", Json{{"query", "door seal leak"}}},
                                   {"traverse_causal", Json{{"entity", "Chamber leak rate"}, {"direction", "upstream"}}}});
    return F::text_answer(kCause);
  }
  if (holds(user, "Write the leak check procedure")) {
    if (called.empty())
      return F::tool_calls_answer({{"write_workspace_file", Json{{"path", "notes/leak-procedure.md"}, {"content", kProcedure}}}});
    // Once the write has been called the turn has to end in text. Without this branch the same
    // call would be given again, and confirm_card waits for the turn to be over before it clicks.
    return F::text_answer("Waiting for your approval.");
  }
  // After a confirmation the last user text is this completion notice and no longer the person's
  // request, so the follow-up turn is matched by the notice's opening words.
  if (holds(user, "[System: tool write_workspace_file completed")) return F::text_answer("The procedure is saved in notes/leak-procedure.md.");
  // The new text repeats the old line and adds one after it. The replaced line thus survives
  // unchanged, and the card's diff is expected to show a single added line.
  if (holds(user, "Add the helium step")) {
    if (called.empty())
      return F::tool_calls_answer({{"edit_workspace_file", Json{{"path", "notes/leak-procedure.md"},
                                                                {"old_string", "1. Pump the chamber down.\n"},
                                                                {"new_string", "1. Pump the chamber down.\n2. Spray helium around the door seal.\n"}}}});
    return F::text_answer("Waiting for your approval.");
  }
  if (holds(user, "[System: tool edit_workspace_file completed")) {
    // The completion notice counts as a new user message, so the list of calls is empty again
    // although the edit was called earlier. Asking for the versions here makes that call the
    // newest tool card, which the test reads at the end of the step.
    if (called.empty())
      return F::tool_calls_answer({{"versions", Json{{"action", "list"}, {"kind", "file"}, {"path", "notes/leak-procedure.md"}}}});
    return F::text_answer("Added the helium step; the earlier text is kept in the file's versions.");
  }
  return F::text_answer("OK");
}

// Holds the shell, the scripted model server and the helpers that drive the page through
// JavaScript. Members are destroyed in reverse order, so the model server goes before the shell.
// The helpers that return a value use EXPECT, since a fatal gtest assertion can only stand in a
// function returning void; after a failure they still return what they got and the test goes on.
class ChatWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  FakeModelServer model_server;
  // Identity of the user, which also serves as the id of the personal space and the name of its
  // workspace folder. Empty until the test body sets it, so seed_space and the paths built from it
  // must come later.
  std::string me;

  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return wait_for_script(view, condition, limit);
  }
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  Json call(const std::string& name, const Json& args) {
    Answer done = call_sync(fx.core(), name, Json{{"args", args}});
    EXPECT_TRUE(done.ok) << name << ": " << done.value.dump();
    return done.value;
  }
  void sql(const std::string& statement, const Json& params) {
    call("db_execute", Json{{"sql", statement}, {"params", params}, {"method", "run"}});
  }
  // Keeps the event loop running for 400 ms before the picture, giving late layout and drawing
  // time to finish. The picture is not compared with anything; only a failure to save it counts
  // against the test.
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
  // Used in failure messages, where gtest evaluates it only if the assertion fails. The titles of
  // cards that did not complete are added because innerText leaves out title attributes. The
  // result is dumped JSON, so line breaks appear as \n.
  std::string panel_text(WebKitWebView* view) {
    return js(view,
              "return (document.querySelector('.chat-panel')?.innerText ?? '(no panel)') + '\\nFailed calls: ' +"
              " [...document.querySelectorAll('.tool-card.not-completed .tool-card-line')].map((l) => l.title).join(' | ');")
        .dump();
  }

  // Fills the space with what the scripted tools look up. Rows come before the rows that name
  // them: the machine, its manual, the nodes taken from the manual, then the link between two
  // nodes; folders likewise come before their contents.
  void seed_space() {
    sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('m-bw', ?, 'bw300', 'Beamwriter 300')",
        Json::array({me}));
    sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, equipment_key, page_count) "
        "VALUES ('d-manual', ?, 'manual.pdf', 'BW300 Service Manual.pdf', 'application/pdf', '/docs/manual.pdf', 1, ?, 'bw300', 120)",
        Json::array({me, me}));
    const std::vector<std::array<std::string, 4>> nodes = {
        {"n-leak", "parameter", "Chamber leak rate", "The chamber rate of rise must stay below 0.2 mTorr/min."},
        {"n-seal", "part", "Chamber door seal", "Viton seal of the chamber door; clean before a leak check."},
        {"n-worn", "root_cause", "Worn door seal", "A worn or nicked door seal lets air into the chamber."},
    };
    // The space id is slipped in as the second parameter, so the bound order is id, space, type,
    // title, content. Every node points to page 66, the page that kCause cites.
    for (const auto& [id, type, title, content] : nodes)
      sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, source_page_start, source_page_end) "
          "VALUES (?, ?, 'd-manual', ?, ?, ?, 66, 66)",
          Json::array({id, me, type, title, content}));
    // The link runs from cause to effect. The scripted traversal starts at "Chamber leak rate" and
    // goes upstream, against the link, towards the worn seal.
    sql("INSERT INTO kb_links (id, source_node_id, target_node_id, link_type, origin) VALUES ('l-1', 'n-worn', 'n-leak', 'causes', 'extracted')",
        Json::array());
    call("ws_mkdir", Json{{"path", me}});
    call("ws_mkdir", Json{{"path", me + "/notes"}});
    // These commands take paths that begin with the space's folder, whereas the model's tools name
    // the same file as notes/leak-check.md.
    call("ws_write", Json{{"path", me + "/notes/leak-check.md"}, {"content", kLeakCheckNote}, {"reason", "user"}});
  }

  // Types into the composer as a person does, then sends.
  void send(WebKitWebView* view, const std::string& text) {
    ASSERT_TRUE(wait_for(view, "const f = document.querySelector('.chat-composer .chat-input'); return !!f && !f.disabled;"));
    // The value is set through the prototype's own setter, past any value property the page may
    // have put on the element, and the input event then tells the page of the change. Dumping the
    // text as JSON turns it into a quoted script literal, so quotes and line breaks in it cannot
    // end the string early.
    js(view,
       "const field = document.querySelector('.chat-composer .chat-input');"
       "field.focus();"
       "Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, " + Json(text).dump() + ");"
       "field.dispatchEvent(new Event('input', { bubbles: true }));"
       "return true;");
    // The button may stay disabled until the page has taken in the text, so this waits for it. The
    // click sits right before "return true", which ends the wait, so the message is sent once.
    ASSERT_TRUE(wait_for(view, "const b = document.querySelector('.chat-send[aria-label=\"Send (Enter)\"]'); if (!b || b.disabled) return false;"
                               " b.click(); return true;"));
  }
  // True once no turn is running and some answer holds the text. Answers of earlier turns stay in
  // the panel and are searched too, so the text must be new to the turn awaited; "Waiting for your
  // approval." would already match from an earlier one.
  bool answered(WebKitWebView* view, const std::string& text) {
    return wait_for(view,
                    "return !document.querySelector('.chat-send.stop') &&"
                    " [...document.querySelectorAll('.chat-panel .chat-answer')].some((a) => a.textContent.includes(" + Json(text).dump() + "));",
                    std::chrono::seconds(60));
  }
  // Confirms the waiting card once its turn has ended and its buttons take a decision.
  void confirm_card(WebKitWebView* view) {
    ASSERT_TRUE(wait_for(view,
                         "const b = document.querySelector('.chat-panel .approval-card .approval-card-confirm');"
                         "if (!b || b.disabled || document.querySelector('.chat-send.stop')) return false; b.click(); return true;"));
  }
  // Covers the cards of the whole conversation in page order, not just those of the latest turn;
  // the last entry is therefore the newest call.
  Json tool_lines(WebKitWebView* view) {
    return js(view, "return [...document.querySelectorAll('.chat-panel .tool-card-text')].map((t) => t.textContent);");
  }
};

// The steps form one conversation and depend on their order: the edit needs the file written
// before it, and the reopened session needs the turns of all earlier steps.
TEST_F(ChatWindowTest, AConversationWithTheOwnModelStreamsLooksThingsUpWritesEditsAndOpensAgain) {
  model_server.answer_with(scripted_turn);
  model_server.answer_when_system_contains("Write a title of three to six words", "Chamber leak after a door service");
  Json config{{"base_url", model_server.base_url()}, {"model", FakeModelServer::kModel}, {"context_window", 131072}, {"tools", true}};
  Answer configured = call_sync(fx.core(), "own_model_set_config", Json{{"args", {{"config", config}, {"key", nullptr}}}});
  ASSERT_TRUE(configured.ok) << configured.value.dump();

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('[data-stage-layer=\"chat\"] .chat-panel');"));
  me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  seed_space();
  // The page starts again to read the seeded space; the connected own model is its only route.
  js(view, "window.__beforeReload = true; location.reload(); return true;");
  pump_for(std::chrono::milliseconds(300));
  // The mark set before the reload lives on the old window object. Its absence shows that a new
  // page answered; the panel alone could still be the old one's.
  ASSERT_TRUE(wait_for(view, "return !window.__beforeReload && !!document.querySelector('[data-stage-layer=\"chat\"] .chat-panel .chat-input');"));
  js(view,
     "window.__violations = [];"
     "document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));"
     "return true;");

  // The empty chat: what to ask, and a starter from the space's machine and knowledge.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.chat-starter');")) << panel_text(view);
  EXPECT_EQ(js(view, "return document.querySelector('.chat-empty-line').textContent;"), Json("Ask about a machine, an error code, or a document"));
  EXPECT_EQ(js(view, "return document.querySelector('.chat-depth-button').textContent;"), Json("Your own model"));
  snapshot(view, "chat-empty.png");

  // 1. A streamed answer in rich text.
  send(view, "What are the leak check limits?");
  ASSERT_TRUE(wait_for(view,
                       "const a = document.querySelector('.chat-panel .chat-answer');"
                       "return !!a && !!a.querySelector('.md-table') && !!a.querySelector('.md-math-display .katex') &&"
                       " !!a.querySelector('.md-diagram svg');",
                       std::chrono::seconds(60)))
      << panel_text(view);
  EXPECT_EQ(js(view, "return document.querySelector('.chat-bubble-text').textContent;"), Json("What are the leak check limits?"));

  // 2. A turn that looks things up first: four tool cards, then the answer.
  send(view, "Why does the chamber leak after a door service?");
  ASSERT_TRUE(answered(view, "is the likely cause")) << panel_text(view);
  Json lines = tool_lines(view);
  ASSERT_EQ(lines.size(), 4u) << lines.dump();
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string line = lines[i].get<std::string>();
    // The suffix is 8 bytes long, not 7, because the middle dot takes two in UTF-8: 1 + 2 + 1 + 4.
    // Asking for more than 8 keeps substr in range and also demands some text before the suffix.
    EXPECT_TRUE(line.size() > 8 && line.substr(line.size() - 8) == " · Done") << lines.dump();
  }
  EXPECT_EQ(js(view, "return document.querySelector('.chat-actions')?.textContent;"), Json("4 actions"));
  EXPECT_EQ(js(view, "return window.__violations;"), Json::array());
  js(view, "document.querySelector('.chat-panel .chat-list').scrollTop = 0; return true;");
  snapshot(view, "chat-window.png");

  // 3. A new file: its card, Confirm, the file on disk, and the turn that follows.
  send(view, "Write the leak check procedure to a note.");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.chat-panel .approval-card .approval-card-confirm');", std::chrono::seconds(60)))
      << panel_text(view);
  EXPECT_EQ(js(view, "return document.querySelector('.approval-card-required').textContent;"), Json("Requires confirmation"));
  const std::filesystem::path procedure = fx.data_dir() / "workspace" / me / "notes" / "leak-procedure.md";
  // The model has already asked for the write by now, so this shows that nothing reaches the disk
  // before the person confirms.
  EXPECT_FALSE(std::filesystem::exists(procedure));
  snapshot(view, "chat-approval.png");
  confirm_card(view);
  ASSERT_TRUE(answered(view, "The procedure is saved in notes/leak-procedure.md.")) << panel_text(view);
  EXPECT_EQ(read_file(procedure).value_or(""), kProcedure);

  // 4. An edit: confirmed, and the versions keep the text it replaced.
  send(view, "Add the helium step to the procedure.");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.chat-panel .approval-card .approval-diff');", std::chrono::seconds(60)))
      << panel_text(view);
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.approval-diff-line.added')].map((l) => l.textContent);"),
            Json::array({"+2. Spray helium around the door seal."}));
  confirm_card(view);
  ASSERT_TRUE(answered(view, "the earlier text is kept")) << panel_text(view);
  EXPECT_EQ(read_file(procedure).value_or(""), kEdited);
  Json listed = call("versions_list", Json{{"org_id", me}, {"kind", "file"}, {"table", nullptr}, {"record_id", nullptr}, {"path", "notes/leak-procedure.md"}});
  ASSERT_TRUE(listed.is_array() && !listed.empty()) << listed.dump();
  // The source and id come from the first listed version, which is expected to hold the text as it
  // was before the edit. The space is passed on its own, so the path carries no space folder.
  Json earlier = call("versions_content", Json{{"org_id", me}, {"source", listed[0]["source"]}, {"id", listed[0]["id"]}, {"kind", "file"},
                                               {"table", nullptr}, {"record_id", nullptr}, {"path", "notes/leak-procedure.md"}});
  EXPECT_EQ(earlier, Json(kProcedure));
  Json last_lines = tool_lines(view);
  ASSERT_FALSE(last_lines.empty());
  EXPECT_TRUE(holds(last_lines.back().get<std::string>(), "version")) << last_lines.dump();
  snapshot(view, "chat-edited.png");

  // 5. After the page starts anew, the session list opens the stored conversation.
  js(view, "location.reload(); return true;");
  pump_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.chat-panel .chat-empty');"));
  js(view, "document.querySelector('.chat-panel button[aria-label=\"Chat history\"]').click(); return true;");
  // Exactly one session, since the follow-up turns after each confirmation belong to the same
  // conversation as the typed messages.
  ASSERT_TRUE(wait_for(view, "return document.querySelectorAll('.chat-sessions .chat-session').length === 1;")) << panel_text(view);
  EXPECT_EQ(js(view, "return document.querySelector('.chat-sessions .chat-session-title').textContent;"), Json("Chamber leak after a door service"));
  snapshot(view, "chat-sessions.png");
  js(view, "document.querySelector('.chat-sessions .chat-session-open').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return [...document.querySelectorAll('.chat-panel .chat-answer')].some((a) => a.textContent.includes('earlier text is kept'));"))
      << panel_text(view);
  EXPECT_FALSE(js(view, "return !!document.querySelector('.chat-sessions');").get<bool>());
  snapshot(view, "chat-reopened.png");

  // 6. Mentions reach the workspace of this space, the knowledge and the cases.
  js(view,
     "const field = document.querySelector('.chat-composer .chat-input');"
     "field.focus();"
     "Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, 'Compare @leak');"
     "field.setSelectionRange(13, 13);"
     "field.dispatchEvent(new Event('input', { bubbles: true }));"
     "return true;");
  // The caret was set to 13, the end of "Compare @leak" (8 characters up to the @, then 5), so the
  // mention being typed is "leak". At least two options are needed, one from the workspace and one
  // from the knowledge.
  ASSERT_TRUE(wait_for(view, "return document.querySelectorAll('.chat-mention-option').length >= 2;")) << panel_text(view);
  Json options = js(view, "return [...document.querySelectorAll('.chat-mention-option')].map((o) => [...o.children].map((c) => c.textContent).join(' '));");
  // The closing quote in the pattern comes from the JSON dump and pins the end of the option's
  // text. The path has to follow the file name directly, so it is shown without the space's
  // folder.
  EXPECT_NE(options.dump().find("Workspace leak-check.md notes/leak-check.md\""), std::string::npos) << options.dump();
  EXPECT_NE(options.dump().find("KB Chamber leak rate parameter\""), std::string::npos) << options.dump();
  snapshot(view, "chat-mentions.png");
  js(view, "document.querySelector('.chat-mention-option').dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.chat-chip.mention');"));

  // 7. A picture dropped on the composer is stored as the next message's attachment.
  js(view,
     "const bytes = new Uint8Array(2048).fill(7);"
     "const file = new File([bytes], 'seal-photo.png', { type: 'image/png' });"
     "const data = new DataTransfer(); data.items.add(file);"
     "const composer = document.querySelector('.chat-composer');"
     "composer.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));"
     "composer.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));"
     "return true;");
  // Name and size are separate pieces of the chip that textContent joins without a space; 2048
  // bytes read as 2 KB. Before the chips exist the expression is undefined, and "=== true" turns
  // that into a plain false.
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.chat-chips[aria-label=\"Attachments\"]')?.textContent.includes('seal-photo.png2 KB') === true;"))
      << panel_text(view);
  Json stored = call("db_execute", Json{{"sql", "SELECT filename, size_bytes, message_id FROM chat_attachments"}, {"params", Json::array()}, {"method", "all"}});
  // The message id is still null because the picture is stored at the drop, before the message is
  // sent. The query has no filter, so a second stored copy would fail the comparison too.
  EXPECT_EQ(stored["rows"], Json::array({Json::array({"seal-photo.png", 2048, nullptr})}));
  snapshot(view, "chat-composer.png");
  // This build has no hosted depths: the composer names the own model and opens no menu.
  js(view, "document.querySelector('.chat-depth-button').click(); return true;");
  // An absent menu cannot be waited for, as the count is zero before the click as well. The pause
  // gives a menu time to appear, so that the zero means something.
  pump_for(std::chrono::milliseconds(200));
  EXPECT_EQ(js(view, "return document.querySelectorAll('.chat-depth-item').length;"), Json(0));
  EXPECT_EQ(js(view, "return document.querySelector('.chat-depth-button').textContent;"), Json("Your own model"));
}

}  // namespace
}  // namespace zelt::testing
