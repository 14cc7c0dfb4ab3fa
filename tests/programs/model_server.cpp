// An OpenAI-compatible model server on 127.0.0.1, for trying the assistant
// without a real model: it lists one model ("fake-model") at /v1/models and
// streams chat completions from /v1/chat/completions.
//
//   model_server [--script FILE] [--key K] [--log FILE]
//
// A document is read as the fake server reads one (a skim, one clarifying
// question, two knowledge nodes), the connection check passes, and the
// conversation is answered by the script's rules (model_server_script.h):
// tool calls first, then a text, streamed in pieces. With --key every request
// without that bearer key is refused with 401, as a hosted server refuses a
// wrong key. --log writes one JSON line per chat-completions request.
//
// The first line printed is the base address to type in Settings, under AI
// ("http://127.0.0.1:PORT/v1"); it serves until stopped.
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/fake_model_server.h"
#include "support/model_server_script.h"

namespace {

using zelt::Json;
using zelt::testing::FakeModelServer;

int usage() {
  std::cerr << "usage: model_server [--script FILE] [--key K] [--log FILE]\n";
  return 2;
}

// What a person reading the log wants of each request: its last question,
// how many tools it offered and whether it streamed.
void write_new_requests(FakeModelServer& server, std::size_t& written, std::ofstream& log) {
  const auto requests = server.server().requests();
  for (; written < requests.size(); ++written) {
    const auto& r = requests[written];
    if (r.path != "/v1/chat/completions") continue;
    Json body = Json::parse(r.body, nullptr, false);
    if (body.is_discarded()) body = Json::object();
    log << Json{{"last_user", FakeModelServer::last_user_text(body)},
                {"tools", FakeModelServer::offered_tools(body).size()},
                {"stream", body.value("stream", false)}}
               .dump()
        << "\n";
  }
  log.flush();
}

}  // namespace

int main(int argc, char** argv) {
  std::string script_file, key, log_file;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const bool has_value = i + 1 < argc;
    if (name == "--script" && has_value) script_file = argv[++i];
    else if (name == "--key" && has_value) key = argv[++i];
    else if (name == "--log" && has_value) log_file = argv[++i];
    else return usage();
  }

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    zelt::testing::ModelServerScript script;
    if (!script_file.empty()) {
      std::ifstream in(script_file, std::ios::binary);
      if (!in) throw std::runtime_error("cannot read " + script_file);
      std::stringstream text;
      text << in.rdbuf();
      script = zelt::testing::ModelServerScript::parse(text.str());
    }
    FakeModelServer server;
    if (!key.empty()) server.require_key(key);
    server.answer_with([script](const Json& request) { return script.answer(request); });
    std::cout << server.base_url() << std::endl;

    std::ofstream log;
    if (!log_file.empty()) log.open(log_file, std::ios::app);
    std::size_t written = 0;
    const timespec tick{0, 100'000'000};
    for (;;) {
      const int signal = sigtimedwait(&stop_signals, nullptr, &tick);
      if (log.is_open()) write_new_requests(server, written, log);
      if (signal > 0) break;
    }
  } catch (const std::exception& e) {
    std::cerr << "model_server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
