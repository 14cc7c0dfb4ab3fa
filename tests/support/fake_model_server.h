#pragma once
// A fake OpenAI-compatible model server on 127.0.0.1 that answers each
// chat-completions request by what it asks, as a capable model would: a call
// of the "emit" tool with the reading its system text asks for (see
// fake_reading_answers.h), a call of any other
// offered tool, the codes of the form "AB-1234" it finds in the last user
// message, or a short text. "/v1/models" lists one model. Answers stream as
// server-sent events when the request asks for a stream, a text in several
// pieces, with the usage. A test may choose the text answer of requests whose
// system message holds a given phrase, or the whole answer of any request by
// what it holds (a scripted conversation).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "support/http_server.h"

namespace zelt::testing {

class FakeModelServer {
 public:
  static constexpr const char* kModel = "fake-model";

  FakeModelServer();
  // Listening on this port of 127.0.0.1: the same server started again after
  // one on the port stopped (its scripts start empty).
  explicit FakeModelServer(int port);

  // "http://127.0.0.1:PORT/v1".
  std::string base_url() const;
  // How many chat-completions requests arrived.
  int completions() const;

  // The answer's message for one request body (exposed for its own tests).
  static Json reply_to(const Json& request);

  // From now on every request without "Authorization: Bearer <key>" is
  // refused with 401 and the reason a hosted server gives.
  void require_key(std::string key);

  // Requests whose system message contains `phrase` are answered with `text`.
  void answer_when_system_contains(std::string phrase, std::string text);

  // The assistant message a request is answered with, or nothing for the
  // answer above. Asked first, for every chat-completions request.
  using Chooser = std::function<std::optional<Json>(const Json& request)>;
  void answer_with(Chooser chooser);
  // A text answer, and an answer that calls these tools (each with its arguments).
  static Json text_answer(const std::string& text);
  static Json tool_calls_answer(const std::vector<std::pair<std::string, Json>>& calls);
  // The text of the request's last user message, and the tools called after it.
  static std::string last_user_text(const Json& request);
  static std::vector<std::string> calls_since_last_user(const Json& request);
  // The names of the tools the request offers, and its system message.
  static std::vector<std::string> offered_tools(const Json& request);
  static std::string system_text(const Json& request);
  // The system message of the last request that had one.
  std::string last_system() const;

  TestHttpServer& server() { return server_; }

 private:
  struct Chosen {
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> answers;
    Chooser chooser;
    std::string last_system;
    std::string key;
    int calls = 0;
  };
  std::shared_ptr<Chosen> chosen_ = std::make_shared<Chosen>();
  TestHttpServer server_;
};

}  // namespace zelt::testing
