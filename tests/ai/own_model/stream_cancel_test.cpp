// Stopping an answer stream by its request id: before it starts, while the
// key is read, while the server holds its answer or trickles it, and when a
// second stream has taken the same id.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "ai/own_model/stream_fixture.h"

namespace zelt {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// These tests cancel streams by request id at chosen moments and check the messages that were
// relayed and whether a request reached the server. They wait for a state they can observe, such
// as a held key read or a paused answer, before they cancel, so the order does not depend on
// timing. The server's pauses last 60 s, so a stream that ends during one has been ended by its
// cancel.
TestHttpAnswer quick_answer() { return streamed({{0ms, "data: [DONE]\n\n"}}); }

// The first run uses up the remembered cancel, so the second run under the same id goes through to
// the server.
TEST(OwnModelCancelTest, AnIdCancelledBeforeItsStreamEndsThatStreamAtOnceAndOnlyOnce) {
  TestHttpServer server;
  server.serve(kChatPath, quick_answer());
  auto t = core_for(server);

  cancel(*t, "r1");
  run_stream(*t, "r1");
  EXPECT_EQ(messages(*t), std::vector<Json>{closing("cancelled")});
  EXPECT_EQ(server.hits(kChatPath), 0);

  run_stream(*t, "r1");
  EXPECT_EQ(messages(*t).back(), closing("finished"));
  EXPECT_EQ(server.hits(kChatPath), 1);
}

// The ids c0 to c64 make 65 cancels, one over the limit, so the oldest, c0, is forgotten and its
// stream runs. c1 is still remembered, which leaves one request in all.
TEST(OwnModelCancelTest, OnlyTheLast64EarlyCancelsAreRemembered) {
  TestHttpServer server;
  server.serve(kChatPath, quick_answer());
  auto t = core_for(server);
  for (int i = 0; i < 65; ++i) cancel(*t, "c" + std::to_string(i));

  run_stream(*t, "c0", Json{{"stream", true}}, 1);
  run_stream(*t, "c1", Json{{"stream", true}}, 2);
  EXPECT_EQ(messages(*t, 1).back(), closing("finished")) << "the first id was pushed out";
  EXPECT_EQ(messages(*t, 2), std::vector<Json>{closing("cancelled")});
  EXPECT_EQ(server.hits(kChatPath), 1);
}

TEST(OwnModelCancelTest, ACancelWhileTheKeyIsReadEndsTheStreamBeforeAnyRequest) {
  TestHttpServer server;
  server.serve(kChatPath, quick_answer());
  auto t = core_for(server, std::string("sk-local"));
  t->secrets->hold_reads();

  auto stream = start_stream(*t, "r1");
  // The cancel has to arrive while the read is held; sent earlier, it would only repeat the case
  // of a cancel before the start.
  wait_for([&] { return t->secrets->reads_waiting() == 1; }, "the stream reads the key");
  cancel(*t, "r1");
  t->secrets->release_reads();
  stream.get();

  EXPECT_EQ(messages(*t), std::vector<Json>{closing("cancelled")});
  EXPECT_EQ(server.hits(kChatPath), 0);
}

TEST(OwnModelCancelTest, ACancelStopsAServerThatHoldsItsAnswerOrTricklesIt) {
  struct Case {
    const char* name;
    TestHttpAnswer answer;
    std::vector<Json> before_cancel;
  };
  TestHttpAnswer held = quick_answer();
  held.delay = 60s;
  const Case cases[] = {
      {"the head is held", held, {}},
      {"the body trickles", streamed({{0ms, "data: one\n\n"}, {60s, "data: two\n\n"}}), {chunk("data: one\n\n")}},
  };
  for (const auto& c : cases) {
    TestHttpServer server;
    server.serve(kChatPath, c.answer);
    auto t = core_for(server);

    auto stream = start_stream(*t, "r1");
    // Waiting for the message count as well makes sure that the first chunk has been relayed
    // before the cancel; otherwise the expected list could miss it.
    wait_for([&] { return server.waiting() == 1 && messages(*t).size() == c.before_cancel.size(); },
             "the server pauses");
    cancel(*t, "r1");
    stream.get();

    auto expected = c.before_cancel;
    expected.push_back(closing("cancelled"));
    EXPECT_EQ(messages(*t), expected) << c.name;
    EXPECT_EQ(server.waiting(), 1) << c.name << ": the stream ended while the server still paused";
  }
}

// The first stream ends while the second is running under the same id. Its clean-up must not
// remove the second one's entry, or the later cancel would find nothing to stop.
TEST(OwnModelCancelTest, AStreamThatTookTheIdOfAnEndedOneStaysCancellable) {
  TestHttpServer server;
  std::promise<void> release_first;
  std::shared_future<void> first_released = release_first.get_future().share();
  std::atomic<int> seen{0};
  server.handle(kChatPath, [&, first_released](const RecordedRequest&) {
    // The first request to arrive is held until the test releases it, and the next gets a long
    // pause. The counter is atomic because both requests are in progress at once.
    if (++seen == 1) {
      first_released.wait();
      return quick_answer();
    }
    return streamed({{60s, "data: late\n\n"}});
  });
  auto t = core_for(server);

  auto first = start_stream(*t, "same", 1);
  // The second stream starts only after the first request has arrived, so the handler's count
  // matches the order of the streams.
  wait_for([&] { return server.hits(kChatPath) == 1; }, "the first stream's request");
  auto second = start_stream(*t, "same", 2);
  wait_for([&] { return server.waiting() == 1; }, "the second stream's request");
  release_first.set_value();
  first.get();
  EXPECT_EQ(messages(*t, 1).back(), closing("finished"));

  cancel(*t, "same");
  second.get();
  EXPECT_EQ(messages(*t, 2), std::vector<Json>{closing("cancelled")});
}

}  // namespace
}  // namespace zelt
