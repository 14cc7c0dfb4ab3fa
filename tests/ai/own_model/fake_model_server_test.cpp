// The fake model server answers each request by what it asks, so window
// tests can run the own model's connection check against it.
#include <gtest/gtest.h>

#include "support/fake_model_server.h"

namespace zelt::testing {
namespace {

// Only the name is given, without a description or parameters; the server has to pick its answer
// from that.
Json tool(const std::string& name) { return Json{{"type", "function"}, {"function", {{"name", name}}}}; }
// The system message is the same in every case, so the answers differ by the user's text and the
// tools offered.
Json user(const std::string& text) { return Json::array({Json{{"role", "system"}, {"content", "Be brief."}}, Json{{"role", "user"}, {"content", text}}}); }

TEST(FakeModelServerTest, AnswersEachProbeByWhatItAsks) {
  struct Case {
    const char* what;
    Json request;
    Json content;    // the text answered, or null
    const char* tool;  // the tool called, or ""
  };
  // A null content marks a case that must be answered by a tool call. In the long message both
  // codes must come back, in their order and with one space between them.
  const Case cases[] = {
      {"a plain question", Json{{"messages", user("Say OK.")}}, "OK", ""},
      {"the offered tool", Json{{"messages", user("Call report.")}, {"tools", Json::array({tool("report")})}}, nullptr, "report"},
      {"the codes in a long message",
       Json{{"messages", user("The first code is KQ-4821.\nThe pump was checked.\nThe second code is ZT-1093.\nWhich codes?")}},
       "KQ-4821 ZT-1093", ""},
      {"the sample read", Json{{"messages", user("Skim these pages.")}, {"tools", Json::array({tool("emit")})}}, nullptr, "emit"},
  };
  for (const auto& c : cases) {
    // reply_to is called directly, without a running server or a connection.
    Json reply = FakeModelServer::reply_to(c.request);
    if (c.content.is_null()) {
      // Stops the test, since the lines below index into tool_calls.
      ASSERT_TRUE(reply.contains("tool_calls")) << c.what;
      EXPECT_EQ(reply["tool_calls"][0]["function"]["name"], c.tool) << c.what;
      // The arguments are a string that itself holds JSON, so they are parsed a second time.
      EXPECT_TRUE(Json::parse(reply["tool_calls"][0]["function"]["arguments"].get<std::string>()).is_object()) << c.what;
    } else {
      EXPECT_EQ(reply["content"], c.content) << c.what;
    }
  }
  // This request has no messages at all; the offered emit tool alone must be enough to get a
  // reading with sections.
  Json reading = Json::parse(
      FakeModelServer::reply_to(Json{{"tools", Json::array({tool("emit")})}})["tool_calls"][0]["function"]["arguments"].get<std::string>());
  EXPECT_EQ(reading["sections"][0]["kind"], "troubleshooting");
}

// Each reading call gets the emit result its system text asks for.
TEST(FakeModelServerTest, AnswersEachReadingCallByItsSystemText) {
  // The user text is always "{}" and the tool always emit, which leaves the system text as the
  // only thing that can select the result.
  auto emitted = [](const std::string& system) {
    Json request{{"messages", Json::array({Json{{"role", "system"}, {"content", system}}, Json{{"role", "user"}, {"content", "{}"}}})},
                 {"tools", Json::array({tool("emit")})}};
    return Json::parse(FakeModelServer::reply_to(request)["tool_calls"][0]["function"]["arguments"].get<std::string>());
  };
  // These are only beginnings of system texts, some cut off in mid-sentence, so the server must
  // recognise them by a part and not by the whole.
  EXPECT_EQ(emitted("You are Zelt's document skimmer for hardware-engineering documentation (doc kind: manual")["sections"].size(), 1u);
  EXPECT_EQ(emitted("You are Zelt, finalizing what you learned from skimming a hardware-engineering document.")["equipment_key"], "acme-tp-400");
  EXPECT_EQ(emitted("You are Zelt's deep extractor for hardware-engineering documentation. Context: section \"A\"")["nodes"].size(), 2u);
  EXPECT_TRUE(emitted("You maintain a machine knowledge index. It is hierarchical")["index_md"].is_string());
  // The whole object is compared: both lists must be present and empty.
  EXPECT_EQ(emitted("You maintain a machine skeleton (spine): domains at the root"), (Json{{"ops", Json::array()}, {"summaries", Json::array()}}));
}

}  // namespace
}  // namespace zelt::testing
