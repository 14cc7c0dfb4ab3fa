#pragma once
// What the answer-stream tests share: a core connected to a fake model
// server on 127.0.0.1, the stream started in the background or waited for,
// and the channel's messages as the page received them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ai/own_model/own_model_fixture.h"
#include "support/http_server.h"

namespace zelt::testing {

inline constexpr const char* kChatPath = "/v1/chat/completions";

// A core whose saved connection is `server`'s /v1 (model "m"), with the key
// stored when given.
inline std::unique_ptr<TestCore> core_for(const TestHttpServer& server, const std::optional<std::string>& key = {},
                                          AppConfig config = {}) {
  auto t = std::make_unique<TestCore>(std::move(config));
  const std::string base = server.origin() + "/v1";
  write_settings_file(*t, dump_compact(Json{{"base_url", base}, {"model", "m"}}));
  if (key) put_own_model_secret(*t, bound_key(base, *key));
  return t;
}

inline std::string host_label(const TestHttpServer& server) { return "127.0.0.1:" + std::to_string(server.port()); }

inline std::string stream_payload(const std::string& request_id, const Json& body, int channel = 1) {
  return dump_compact(Json{{"args", {{"request_id", request_id}, {"body", body}}},
                           {"onChunk", "__CHANNEL__:" + std::to_string(channel)}});
}

// Runs own_model_stream to its answer, which must be null.
inline void run_stream(TestCore& t, const std::string& request_id, const Json& body = Json{{"stream", true}},
                       int channel = 1) {
  Answer answer = t.call("own_model_stream", stream_payload(request_id, body, channel));
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, Json(nullptr));
}

// The same on another thread; the future holds when it has answered.
inline std::future<void> start_stream(TestCore& t, const std::string& request_id, int channel = 1) {
  return std::async(std::launch::async, [&t, request_id, channel] { run_stream(t, request_id, Json{{"stream", true}}, channel); });
}

inline void cancel(TestCore& t, const std::string& request_id) {
  Answer answer = t.call("own_model_cancel", dump_compact(Json{{"requestId", request_id}}));
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, Json(nullptr));
}

// The messages of one channel, in order.
inline std::vector<Json> messages(const TestCore& t, std::uint64_t channel = 1) {
  std::vector<Json> out;
  for (const auto& [id, message] : t.events->channel_messages())
    if (id == channel) out.push_back(message);
  return out;
}

// Waits for something another thread brings about; fails the test if it never comes.
inline void wait_for(const std::function<bool()>& done, const char* what) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      ADD_FAILURE() << "never happened: " << what;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline Json chunk(const std::string& text) { return Json{{"kind", "chunk"}, {"text", text}}; }
inline Json closing(const char* kind) { return Json{{"kind", kind}}; }
inline Json failed(const std::string& message) { return Json{{"kind", "failed"}, {"message", message}}; }

// A streamed answer of these pieces, as server-sent event text.
inline TestHttpAnswer streamed(std::vector<TestHttpPiece> pieces, bool drop = false) {
  TestHttpAnswer a;
  a.content_type = "text/event-stream";
  a.pieces = std::move(pieces);
  a.drop_after_pieces = drop;
  return a;
}

}  // namespace zelt::testing
