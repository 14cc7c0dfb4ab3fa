/*
 * Checks how the end of a command's output is kept and how it is turned into text. The table calls
 * format_output_tail with the kept bytes, the total and the size limit; the other test feeds an
 * OutputTail chunk by chunk and formats that.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/run/output_tail.h"

namespace zelt {
namespace {

TEST(OutputTailTest, TheTextOfATailDropsWhatTheCutSplit) {
  struct Case {
    std::string tail;
    std::uint64_t total;
    std::size_t size;
    std::string text;
  };
  const std::string prefix = "[... earlier output omitted, 10 bytes total ...]\n";
  const Case cases[] = {
      {"abcd", 4, 4, "abcd"},
      {"\xA9" "bcd", 4, 4, "\xEF\xBF\xBD" "bcd"},  // all of it: nothing is dropped, only replaced
      {"\xA9" "bcd", 10, 4, prefix + "bcd"},
      {"\xC3\xA9\xC3\xA9x\xC3\xA9", 10, 7, prefix + "x\xC3\xA9"},  // every non-ASCII character before the first ASCII one
      {"\xC3\xA9\xC3\xA9", 10, 4, prefix},
      {"", 10, 4, prefix},
  };
  for (const auto& c : cases) EXPECT_EQ(run::format_output_tail(c.tail, c.total, c.size), c.text) << c.tail;
}

TEST(OutputTailTest, ATailCountsEverythingAndKeepsBoundedMemory) {
  run::OutputTail tail(10);
  std::string all;
  // The chunks "0," to "999," make 20 + 270 + 3600 = 3890 bytes, and the last ten are
  // "7,998,999,". They begin with an ASCII digit, so formatting drops nothing after the cut.
  for (int i = 0; i < 1'000; ++i) {
    const std::string chunk = std::to_string(i) + ",";
    tail.add(chunk);
    all += chunk;
  }
  EXPECT_EQ(tail.total(), all.size());
  EXPECT_EQ(tail.last_bytes(), all.substr(all.size() - 10));
  EXPECT_EQ(run::format_output_tail(tail),
            "[... earlier output omitted, " + std::to_string(all.size()) + " bytes total ...]\n" +
                all.substr(all.size() - 10));
}

}  // namespace
}  // namespace zelt
