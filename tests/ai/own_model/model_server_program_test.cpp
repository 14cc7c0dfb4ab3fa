// The model_server program as a person runs it: it prints its address, lists
// its model, answers a conversation by its script (the tool call first, then
// the text, streamed), keeps the fake server's answers for the reading and the
// check, and with --key refuses a request without the key as a hosted server
// does, which the stream reports with its cause.
#include <gtest/gtest.h>

#include "ai/own_model/stream_fixture.h"
#include "support/build_paths.h"
#include "support/model_server_script.h"
#include "support/server_program.h"

namespace zelt::testing {
namespace {

// The first two tests run the built server program, read its address from the first line it
// prints, and point a fresh core at it. Listing takes the address as an argument, while a stream
// takes it from the settings file, so that file has to be written before run_stream. heard() then
// rebuilds the text and the tool names from what a stream relayed, so the expectations do not
// depend on how the bytes were cut into chunks. The last test needs no running server and calls
// the script parser directly.
Json offered_tool(const std::string& name) { return Json{{"type", "function"}, {"function", {{"name", name}, {"parameters", Json::object()}}}}; }

const char* kScript = R"({"answers": [
  {"when": "bearing", "tool_calls": [{"name": "search_kb", "arguments": {"query": "bearing temperature"}}],
   "text": "The bearing must stay below 60 C [TP-400 troubleshooting.pdf, p.1]."}]})";

// The text and tool calls the page would read out of the relayed stream.
struct Heard {
  std::string text;
  std::vector<std::string> tools;
  // The last relayed message that is not a chunk; it stays null when the stream never sent one.
  Json closing;
};

// Joins the text of all chunks before parsing, because an event may begin in one chunk and end in
// the next.
Heard heard(const std::vector<Json>& relayed) {
  std::string body;
  Heard h;
  for (const auto& m : relayed) {
    if (m["kind"] == "chunk") body += m["text"].get<std::string>();
    else h.closing = m;
  }
  std::size_t at = 0;
  while ((at = body.find("data: ", at)) != std::string::npos) {
    const auto end = body.find('\n', at);
    // The prefix "data: " is six characters long, hence at + 6. With exceptions turned off, a line
    // that is not JSON, such as [DONE], becomes a discarded value and is skipped below.
    Json event = Json::parse(body.substr(at + 6, end - at - 6), nullptr, false);
    // Resuming at the line's end keeps a "data: " inside an event's own text from being taken for
    // a new event. Without a final newline, end is npos and the next find ends the loop.
    at = end;
    if (event.is_discarded() || !event.contains("choices") || event["choices"].empty()) continue;
    const Json& delta = event["choices"][0]["delta"];
    if (delta.contains("content")) h.text += delta["content"].get<std::string>();
    for (const auto& call : delta.value("tool_calls", Json::array())) h.tools.push_back(call["function"]["name"]);
  }
  return h;
}

// Extra messages go after the user's, so the question stays at index 1, where the third stream
// below replaces it. "Bearing" is capitalised here but not in the script, so the script has to
// match without regard to case.
Json conversation(const Json& extra_messages = Json::array()) {
  Json messages = Json::array({Json{{"role", "system"}, {"content", "You are Zelt."}},
                               Json{{"role", "user"}, {"content", "What limits the Bearing temperature?"}}});
  for (const auto& m : extra_messages) messages.push_back(m);
  return Json{{"model", "fake-model"}, {"stream", true}, {"messages", messages},
              {"tools", Json::array({offered_tool("search_kb"), offered_tool("read_document_region")})}};
}

TEST(ModelServerProgram, AnswersAConversationByItsScriptWithTheToolCallFirst) {
  TempDir tmp;
  write_file_atomic(tmp.path() / "script.json", kScript);
  ServerProgram server(model_server_path(), {"--script", (tmp.path() / "script.json").string()});
  const std::string base = server.first_line();
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  // The assertion above stops the test on a short or empty line, so size() - 3 cannot wrap around
  // here.
  ASSERT_EQ(base.substr(base.size() - 3), "/v1");

  TestCore t;
  Answer listed = t.call("own_model_list_models", dump_compact(Json{{"args", {{"base_url", base}, {"key", nullptr}}}}));
  ASSERT_TRUE(listed.ok) << listed.value;
  EXPECT_EQ(listed.value["kind"], "found");
  EXPECT_EQ(listed.value["models"], Json::array({"fake-model"}));

  write_settings_file(t, dump_compact(Json{{"base_url", base}, {"model", "fake-model"}}));
  run_stream(t, "first", conversation());
  Heard first = heard(messages(t));
  EXPECT_EQ(first.tools, std::vector<std::string>{"search_kb"});
  EXPECT_EQ(first.closing, (Json{{"kind", "finished"}}));

  // With the tool's result at the end of the conversation, the same script entry has to give its
  // text and no further call.
  const Json after_tool = Json::array(
      {Json{{"role", "assistant"}, {"content", nullptr},
            {"tool_calls", Json::array({Json{{"id", "call-1"}, {"type", "function"},
                                             {"function", {{"name", "search_kb"}, {"arguments", "{}"}}}}})}},
       Json{{"role", "tool"}, {"tool_call_id", "call-1"}, {"content", "[]"}}});
  run_stream(t, "second", conversation(after_tool), 2);
  Heard second = heard(messages(t, 2));
  EXPECT_EQ(second.text, "The bearing must stay below 60 C [TP-400 troubleshooting.pdf, p.1].");
  EXPECT_TRUE(second.tools.empty());

  // A question the script does not know is answered all the same, saying so.
  Json other = conversation();
  other["messages"][1]["content"] = "Hello?";
  run_stream(t, "third", other, 3);
  EXPECT_EQ(heard(messages(t, 3)).text, "This is Zelt's test model server, and it has no scripted answer for: Hello?");
}

// No key is stored in this core, so the stream at the end goes out without one, just like the
// first listing.
TEST(ModelServerProgram, WithAKeyItRefusesRequestsWithoutItAndTheStreamNamesTheCause) {
  ServerProgram server(model_server_path(), {"--key", "sk-test-key"});
  const std::string base = server.first_line();
  TestCore t;
  Answer listed = t.call("own_model_list_models", dump_compact(Json{{"args", {{"base_url", base}, {"key", nullptr}}}}));
  ASSERT_TRUE(listed.ok) << listed.value;
  EXPECT_EQ(listed.value["kind"], "refused");
  EXPECT_EQ(listed.value["status"], 401);
  Answer with_key =
      t.call("own_model_list_models", dump_compact(Json{{"args", {{"base_url", base}, {"key", "sk-test-key"}}}}));
  EXPECT_EQ(with_key.value["kind"], "found");

  write_settings_file(t, dump_compact(Json{{"base_url", base}, {"model", "fake-model"}}));
  run_stream(t, "r1", conversation());
  const std::string host = base.substr(std::string("http://").size(), base.size() - std::string("http://").size() - 3);
  // Comparing the whole list also shows that no chunk was relayed before the refusal.
  EXPECT_EQ(messages(t), std::vector<Json>{(Json{{"kind", "refused"}, {"status", 401}, {"host", host}, {"cause", "key_refused"}})});
}

TEST(ModelServerProgram, AScriptThatIsNotOneIsRefusedWithItsFault) {
  struct Case {
    const char* text;
    const char* fault;
  };
  const Case cases[] = {{"[]", "a script is a JSON object with a list \"answers\""},
                        {R"({"answers": [{"when": 3}]})", "\"when\" must be a text"},
                        {R"({"answers": [{"tool_calls": [{}]}]})", "each tool call has a \"name\""}};
  for (const auto& c : cases) {
    try {
      (void)ModelServerScript::parse(c.text);
      // Reached only when parse accepts the text; it records a failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.fault);
    }
  }
}

}  // namespace
}  // namespace zelt::testing
