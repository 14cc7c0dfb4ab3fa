// The assistant's answer stream against a fake OpenAI-compatible server on
// 127.0.0.1 that streams server-sent event lines piece by piece: what the
// server receives, what the page receives, and how each ending is told.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ai/own_model/stream_fixture.h"

namespace zelt {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Streams scripted pieces from a local HTTP server through a core and checks both ends: the
// requests the server recorded and the messages left on the channel. A test first registers the
// answer, then builds the core from the server's address, then runs the stream to its end, so the
// messages can be read without waiting. Chunks are followed by one closing message that says how
// the stream ended, while a refused request yields one message and no chunks.
const std::string kEuro = "\xE2\x82\xAC";
const std::string kFffd = "\xEF\xBF\xBD";

TEST(OwnModelStreamTest, TheAnswerArrivesAsChunksWhoseTextIsTheBodyThenOneFinished) {
  // The euro sign is cut after its first byte, so the second piece ends inside a character and the
  // third completes it. Relaying pieces as they come would put broken UTF-8 into a JSON message.
  const std::vector<TestHttpPiece> pieces = {
      {0ms, "data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\n\n"},
      {20ms, "data: {\"choices\":[{\"delta\":{\"content\":\"lo " + kEuro.substr(0, 1)},
      {20ms, kEuro.substr(1) + "\"}}]}\n\n"},
      {20ms, "data: [DONE]\n\n"},
  };
  std::string body;
  for (const auto& p : pieces) body += p.bytes;
  TestHttpServer server;
  server.serve(kChatPath, streamed(pieces));
  auto t = core_for(server);

  run_stream(*t, "r1");

  const auto got = messages(*t);
  ASSERT_GE(got.size(), 2u);
  std::string text;
  // Stops before the last message, which is the closing one. Writing i + 1 < size also avoids
  // subtracting from an unsigned size.
  for (std::size_t i = 0; i + 1 < got.size(); ++i) {
    ASSERT_EQ(got[i]["kind"], "chunk") << got[i];
    text += got[i]["text"].get<std::string>();
  }
  EXPECT_EQ(text, body);
  EXPECT_EQ(got.back(), closing("finished"));
  // An upper bound, because pieces that arrive close together may be read as one and give fewer
  // chunks than the four sent.
  EXPECT_LE(got.size() - 1, pieces.size()) << "at most one chunk per piece";
}

TEST(OwnModelStreamTest, TheBodyAndHeadersReachTheServerUnchangedWithTheBearerOnlyWhenAKeyIsStored) {
  const Json body = Json::parse(R"({"model":"m","stream":true,"messages":[{"role":"user","content":"h\u00e9"}],"temperature":0.5,"n":1})");
  for (const std::optional<std::string> key : {std::optional<std::string>("sk-local"), std::optional<std::string>()}) {
    // A new server and core for each key keep the request count at one and stop the first run's
    // key from reaching the second.
    TestHttpServer server;
    server.serve(kChatPath, streamed({{0ms, "data: [DONE]\n\n"}}));
    auto t = core_for(server, key);
    run_stream(*t, "r1", body);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kChatPath);
    EXPECT_EQ(requests[0].body, dump_compact(body));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // Comparing optionals tells a missing header from an empty one: without a key, no
    // Authorization header may be sent at all.
    EXPECT_EQ(requests[0].header("Authorization"), key ? std::optional<std::string>("Bearer " + *key) : std::nullopt);
    EXPECT_EQ(messages(*t).back(), closing("finished"));
  }
}

TEST(OwnModelStreamTest, ARefusalCarriesItsStatusHostAndCause) {
  // Exactly as long as the part of a refusal that is searched, so a phrase put after it begins at
  // byte 16385 and must not be found.
  const std::string filler(16384, 'x');
  struct Case {
    const char* name;
    int status;
    std::string body;
    Json cause;
  };
  const Case cases[] = {
      {"413 with an empty body is a full context", 413, "", "context_full"},
      {"500 about the context length has no cause", 500, R"({"error":"context length exceeded"})", nullptr},
      {"500 about tools", 500, R"({"error":"this model does not support tools"})", "no_tools"},
      {"302 has no cause", 302, "moved", nullptr},
      {"a phrase in capitals", 400, "Tool Calling Is Not Supported", "no_tools"},
      {"a context phrase below 500", 400, "Prompt is too long: 9000 tokens", "context_full"},
      {"a phrase after the first 16384 bytes is not read", 400, filler + "does not support tools", nullptr},
      {"413 is a full context whatever its text", 413, filler + "does not support tools", "context_full"},
      {"a plain 404", 404, "not found", nullptr},
      {"401 naming the key", 401, R"({"error":{"message":"Incorrect API key provided.","code":"invalid_api_key"}})",
       "key_refused"},
      {"403 naming the sign-in", 403, "Unauthorized", "key_refused"},
      {"403 naming what the key may not use", 403, R"({"error":"This key has no permission for model big-70b"})",
       "no_access"},
      {"401 about access is still about the key", 401, "access denied", nullptr},
      {"401 without a reason", 401, "", nullptr},
      {"a key phrase on another status", 400, "invalid api key", nullptr},
  };
  for (const auto& c : cases) {
    TestHttpServer server;
    TestHttpAnswer answer;
    answer.status = c.status;
    answer.body = c.body;
    answer.content_type = "text/plain";
    // The redirect leads back to the same server, so following it would show up as a hit on
    // /elsewhere, which must stay at 0.
    if (c.status == 302) answer.headers = {{"Location", server.url("/elsewhere")}};
    server.serve(kChatPath, answer);
    auto t = core_for(server);
    run_stream(*t, "r1");
    // A refusal without a known cause still carries the cause field, as JSON null.
    const Json refused = {{"kind", "refused"}, {"status", c.status}, {"host", host_label(server)}, {"cause", c.cause}};
    EXPECT_EQ(messages(*t), std::vector<Json>{refused}) << c.name;
    EXPECT_EQ(server.hits("/elsewhere"), 0) << c.name;
  }
}

TEST(OwnModelStreamTest, AnAnswerThatBreaksOffSendsTheHeldBackTextThenSaysHow) {
  AppConfig quick;
  // Far shorter than the 60 s pause before the next piece, so the read limit ends the stream and
  // the test stays quick.
  quick.model_server.stream_read = 300ms;
  {
    TestHttpServer server;
    // Two of the euro's three bytes arrive. They are held back until the stream breaks off, then
    // go out as one U+FFFD in a chunk of their own, ahead of the failure.
    server.serve(kChatPath, streamed({{0ms, "data: hel" + kEuro.substr(0, 2)}, {60s, "never"}}));
    auto t = core_for(server, std::nullopt, quick);
    run_stream(*t, "r1");
    EXPECT_EQ(messages(*t), (std::vector<Json>{chunk("data: hel"), chunk(kFffd),
                                               failed(host_label(server) + " went quiet in the middle of an answer.")}));
  }
  {
    TestHttpServer server;
    server.serve(kChatPath, streamed({{0ms, "data: hel" + kEuro.substr(0, 1)}}, /*drop=*/true));
    auto t = core_for(server, std::nullopt, quick);
    run_stream(*t, "r1");
    EXPECT_EQ(messages(*t),
              (std::vector<Json>{chunk("data: hel"), chunk(kFffd),
                                 failed("Zelt lost the connection to " + host_label(server) + " in the middle of an answer.")}));
  }
}

TEST(OwnModelStreamTest, APageThatStopsTakingChunksEndsTheStreamAndTheServerSeesTheConnectionClosed) {
  std::vector<TestHttpPiece> pieces;
  // 200 pieces 10 ms apart take about two seconds, so the server is still sending when the page
  // refuses the third chunk.
  for (int i = 0; i < 200; ++i) pieces.push_back({10ms, "data: " + std::to_string(i) + "\n\n"});
  TestHttpServer server;
  server.serve(kChatPath, streamed(pieces));
  auto t = core_for(server);
  t->events->refuse_channel_after(2);

  run_stream(*t, "r1");

  const auto got = messages(*t);
  // The refused chunk is recorded too, hence 2 + 1 + 1 messages. The assertion stops the test
  // before got[3] could be read out of range.
  ASSERT_EQ(got.size(), 4u) << "two chunks taken, the third refused, then the closing message";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i]["kind"], "chunk");
  EXPECT_EQ(got[3], closing("cancelled"));
  // The server notices the closed connection on its own side, possibly after run_stream has
  // returned, so the count is polled.
  wait_for([&] { return server.abandoned() == 1; }, "the server notices the closed connection");
}

}  // namespace
}  // namespace zelt
