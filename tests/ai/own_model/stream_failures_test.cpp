// An answer stream that cannot start: told on the channel in one "failed"
// message, and no request made where none may be.
#include <gtest/gtest.h>

#include <string>

#include "ai/own_model/stream_fixture.h"

namespace zelt {
namespace {

using namespace testing;

// Runs streams that cannot start and compares the channel's whole message list with a single
// failed message, so an extra chunk or second closing message fails a test as surely as wrong
// wording. The command itself must still answer null, which run_stream checks; the failure is told
// only on the channel.
const char* kPlainHttpKey =
    "Zelt will not send a key over http:// to another computer, where anyone on the network could read it. Use "
    "https://, or leave the key empty.";

TEST(OwnModelStreamFailureTest, NothingSavedOrAKeyForPlainHttpElsewhereSendsNoRequest) {
  struct Case {
    const char* name;
    std::optional<std::string> base_url;
    std::string message;
  };
  const Case cases[] = {
      {"nothing saved", std::nullopt, "No model of your own is connected."},
      {"a key over plain http to another computer", "http://models.example.org/v1", kPlainHttpKey},
  };
  for (const auto& c : cases) {
    auto t = core_without_traffic();
    // The first case has no address, so neither settings nor key are written and the core stays as
    // it was built.
    if (c.base_url) {
      write_settings_file(*t, dump_compact(Json{{"base_url", *c.base_url}, {"model", "m"}}));
      put_own_model_secret(*t, bound_key(*c.base_url, "sk-secret"));
    }
    run_stream(*t, "r1");
    EXPECT_EQ(messages(*t), std::vector<Json>{failed(c.message)}) << c.name;
  }
}

TEST(OwnModelStreamFailureTest, AServerThatIsNotListeningCannotBeReached) {
  RefusingPort port;
  TestCore t;
  const std::string base = port.url("/v1");
  write_settings_file(t, dump_compact(Json{{"base_url", base}, {"model", "m"}}));
  run_stream(t, "r1");
  const std::string host = base.substr(std::string("http://").size(), base.size() - 10);
  EXPECT_EQ(messages(t), std::vector<Json>{failed("Zelt could not reach " + host +
                                                  ". Is the model's server running, and is the address right?")});
}

}  // namespace
}  // namespace zelt
