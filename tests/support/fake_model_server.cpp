#include "support/fake_model_server.h"

#include <algorithm>
#include <chrono>
#include <regex>

#include "support/fake_reading_answers.h"

namespace zelt::testing {

namespace {

constexpr const char* kChatPath = "/v1/chat/completions";

// Message content is either a plain string or an array of typed parts. Text parts are joined with
// nothing between them, other parts are skipped, and null or any other type gives an empty string.
std::string text_of(const Json& content) {
  if (content.is_string()) return content.get<std::string>();
  std::string out;
  if (content.is_array())
    for (const auto& part : content)
      if (part.is_object() && part.value("type", "") == "text") out += part.value("text", "");
  return out;
}

// The word boundaries keep longer runs out: "see AB-1234, CD-56789" gives only "AB-1234". Codes
// keep their order, repeats included, with one space between them.
std::string codes_in(const std::string& text) {
  static const std::regex kCode(R"(\b[A-Z]{2}-\d{4}\b)");
  std::string found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kCode); it != std::sregex_iterator(); ++it)
    found += (found.empty() ? "" : " ") + it->str();
  return found;
}

// The arguments travel as a string holding JSON, as the chat-completions format has them, so they
// are dumped here and not nested. The id is a placeholder that the chat handler replaces.
Json tool_call(const std::string& name, const Json& arguments) {
  return Json{{"id", "call-1"}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
}

// The blank line ends a server-sent event. An unindented dump has no raw line breaks, so one
// "data:" line holds the whole value.
std::string event(const Json& value) { return "data: " + value.dump() + "\n\n"; }

// Counted in bytes: 200 bytes of ASCII text become pieces of 80, 80 and 40, the first with no
// delay and the other two with 25 ms each.
constexpr std::size_t kTextPiece = 80;
constexpr std::chrono::milliseconds kPieceGap{25};

// The message as a stream of chunks: the text in pieces a little apart (or
// the tool calls), the finish, the usage.
std::vector<TestHttpPiece> streamed(const Json& message, const std::string& finish, const Json& usage) {
  std::vector<TestHttpPiece> out;
  // The finish reason stays null in the content chunks and is set only in the closing one, which
  // is how a client tells the end of the message.
  auto chunk = [](const Json& delta, const Json& finish_reason) {
    return event(Json{{"id", "chatcmpl-1"},
                      {"object", "chat.completion.chunk"},
                      {"choices", Json::array({Json{{"index", 0}, {"delta", delta}, {"finish_reason", finish_reason}}})}});
  };
  if (message.contains("tool_calls")) {
    // Works on a copy, because the index belongs to streamed deltas only: clients use it to match
    // fragments to their call.
    Json calls = message["tool_calls"];
    for (std::size_t i = 0; i < calls.size(); ++i) calls[i]["index"] = i;
    out.push_back(TestHttpPiece{{}, chunk(Json{{"role", "assistant"}, {"tool_calls", calls}}, nullptr)});
  } else {
    const std::string text = message.value("content", "");
    std::size_t at = 0;
    // Runs at least once, so an empty text still sends one chunk with the role and empty content.
    do {
      // Pieces end on a character boundary, as a server's tokens do.
      std::size_t end = std::min(text.size(), at + kTextPiece);
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      Json delta{{"content", text.substr(at, end - at)}};
      // The role goes with the first piece alone; later deltas only add content.
      if (at == 0) delta["role"] = "assistant";
      out.push_back(TestHttpPiece{at == 0 ? std::chrono::milliseconds(0) : kPieceGap, chunk(delta, nullptr)});
      at = end;
    } while (at < text.size());
  }
  // The finish, the usage (a chunk with no choices) and the end marker leave together as one last
  // piece.
  std::string tail = chunk(Json::object(), finish);
  tail += event(Json{{"id", "chatcmpl-1"}, {"choices", Json::array()}, {"usage", usage}});
  out.push_back(TestHttpPiece{{}, tail + "data: [DONE]\n\n"});
  return out;
}

constexpr const char* kKeyRefusal = R"({"error":{"message":"Incorrect API key provided.","code":"invalid_api_key"}})";

}  // namespace

// Keeps the request's order, which matters because reply_to calls the first tool. A function
// without a name adds an empty string.
std::vector<std::string> FakeModelServer::offered_tools(const Json& request) {
  std::vector<std::string> names;
  for (const auto& t : request.value("tools", Json::array()))
    if (t.is_object() && t.contains("function")) names.push_back(t["function"].value("name", ""));
  return names;
}

// The first system message decides, and later ones are ignored. The result is empty when there is
// none.
std::string FakeModelServer::system_text(const Json& request) {
  for (const auto& m : request.value("messages", Json::array()))
    if (m.is_object() && m.value("role", "") == "system") return text_of(m.value("content", Json()));
  return "";
}

// An empty key turns the check off again.
void FakeModelServer::require_key(std::string key) {
  std::lock_guard<std::mutex> hold(chosen_->lock);
  chosen_->key = std::move(key);
}

// Each user message overwrites the one before, so a last one without text parts gives an empty
// string even if earlier ones had text.
std::string FakeModelServer::last_user_text(const Json& request) {
  std::string last;
  for (const auto& m : request.value("messages", Json::array()))
    if (m.is_object() && m.value("role", "") == "user") last = text_of(m.value("content", Json()));
  return last;
}

// The list is cleared at each user message: user, call a, user, calls b and c gives {b, c}.
// Without a user message it holds the calls of the whole conversation.
std::vector<std::string> FakeModelServer::calls_since_last_user(const Json& request) {
  std::vector<std::string> names;
  for (const auto& m : request.value("messages", Json::array())) {
    if (!m.is_object()) continue;
    if (m.value("role", "") == "user") names.clear();
    if (m.value("role", "") == "assistant" && m.contains("tool_calls") && m["tool_calls"].is_array())
      for (const auto& call : m["tool_calls"])
        if (call.is_object() && call.contains("function")) names.push_back(call["function"].value("name", ""));
  }
  return names;
}

Json FakeModelServer::text_answer(const std::string& text) { return Json{{"role", "assistant"}, {"content", text}}; }

// The calls share one placeholder id here; the chat handler numbers them when the answer is sent.
Json FakeModelServer::tool_calls_answer(const std::vector<std::pair<std::string, Json>>& calls) {
  Json list = Json::array();
  for (const auto& [name, arguments] : calls) list.push_back(tool_call(name, arguments));
  return Json{{"role", "assistant"}, {"tool_calls", list}};
}

// Replaces the chooser set before; an empty function removes it.
void FakeModelServer::answer_with(Chooser chooser) {
  std::lock_guard<std::mutex> hold(chosen_->lock);
  chosen_->chooser = std::move(chooser);
}

// "emit" wins wherever it stands in the tool list. Otherwise the first tool is called with a fixed
// status, and without tools the codes of the last user text are returned, or "OK" if there are
// none.
Json FakeModelServer::reply_to(const Json& request) {
  const auto tools = offered_tools(request);
  for (const auto& name : tools)
    if (name == "emit")
      return Json{{"role", "assistant"}, {"tool_calls", Json::array({tool_call(name, reading_answer_for(system_text(request)))})}};
  if (!tools.empty())
    return Json{{"role", "assistant"}, {"tool_calls", Json::array({tool_call(tools.front(), Json{{"status", "ok"}})})}};
  const std::string codes = codes_in(last_user_text(request));
  return Json{{"role", "assistant"}, {"content", codes.empty() ? std::string("OK") : codes}};
}

FakeModelServer::FakeModelServer() : FakeModelServer(0) {}

// The scripts are declared before the server in the class, so they exist when the handlers copy
// the pointer, and the server is destroyed first.
FakeModelServer::FakeModelServer(int port) : server_(TestHttpServer::Options{.port = port}) {
  // Takes the lock and gives it back before returning, so the chat handler can lock the same mutex
  // later. A missing Authorization header compares unequal and is refused like a wrong one.
  const auto refused = [chosen = chosen_](const RecordedRequest& r) {
    std::lock_guard<std::mutex> hold(chosen->lock);
    return !chosen->key.empty() && r.header("Authorization") != "Bearer " + chosen->key;
  };
  server_.handle("/v1/models", [refused](const RecordedRequest& r) {
    if (refused(r)) return TestHttpAnswer{401, kKeyRefusal};
    return TestHttpAnswer{200, Json{{"object", "list"}, {"data", Json::array({Json{{"id", kModel}, {"object", "model"}}})}}.dump()};
  });
  server_.handle(kChatPath, [chosen = chosen_, refused](const RecordedRequest& r) {
    if (refused(r)) return TestHttpAnswer{401, kKeyRefusal};
    // Parsing without exceptions turns a broken body into a discarded value, which becomes a 400
    // answer.
    Json request = Json::parse(r.body, nullptr, false);
    if (request.is_discarded()) return TestHttpAnswer{400, R"({"error":{"message":"not JSON"}})"};
    Json message = reply_to(request);
    {
      const std::string system = system_text(request);
      std::lock_guard<std::mutex> hold(chosen->lock);
      // A request without a system message leaves the last recorded text as it was.
      if (!system.empty()) chosen->last_system = system;
      // The loop doesn't stop at a match, so among several matching phrases the one added last
      // gives the answer.
      for (const auto& [phrase, text] : chosen->answers)
        if (system.find(phrase) != std::string::npos) message = Json{{"role", "assistant"}, {"content", text}};
      // Runs after the phrase answers and so overrides them; an empty result keeps the message
      // chosen so far. The chooser is called with the lock held, so it must not call methods that
      // take it, such as last_system or answer_with.
      if (chosen->chooser)
        if (auto scripted = chosen->chooser(request)) message = std::move(*scripted);
      // Each call of the conversation has an id of its own.
      if (message.contains("tool_calls"))
        for (auto& call : message["tool_calls"]) call["id"] = "call-" + std::to_string(++chosen->calls);
    }
    // Taken from the final message, after the scripts had their say, so the finish reason fits
    // what is sent.
    const std::string finish = message.contains("tool_calls") ? "tool_calls" : "stop";
    // About four characters a token, as servers count English text.
    const auto prompt = static_cast<std::int64_t>(r.body.size() / 4);
    // A body of 4003 bytes counts as 1000 prompt tokens, and with the fixed 8 for the completion
    // the total is 1008.
    Json usage{{"prompt_tokens", prompt}, {"completion_tokens", 8}, {"total_tokens", prompt + 8}};
    TestHttpAnswer answer;
    if (request.value("stream", false)) {
      answer.content_type = "text/event-stream";
      answer.pieces = streamed(message, finish, usage);
    } else {
      answer.body = Json{{"id", "chatcmpl-1"},
                         {"object", "chat.completion"},
                         {"choices", Json::array({Json{{"index", 0}, {"message", message}, {"finish_reason", finish}}})},
                         {"usage", usage}}
                        .dump();
    }
    return answer;
  });
}

// Phrases add up over the server's life. An empty phrase matches every request, even one without a
// system message.
void FakeModelServer::answer_when_system_contains(std::string phrase, std::string text) {
  std::lock_guard<std::mutex> hold(chosen_->lock);
  chosen_->answers.emplace_back(std::move(phrase), std::move(text));
}

std::string FakeModelServer::last_system() const {
  std::lock_guard<std::mutex> hold(chosen_->lock);
  return chosen_->last_system;
}

std::string FakeModelServer::base_url() const { return server_.origin() + "/v1"; }

int FakeModelServer::completions() const { return server_.hits(kChatPath); }

}  // namespace zelt::testing
