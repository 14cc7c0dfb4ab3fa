/*
 * Tables of inputs and expected results for the small pure functions behind a render check: which
 * file names and tokens are accepted, how width and wait are brought into range, and how a file
 * path and its query pairs become an asset address.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/render_check/check_addresses.h"
#include "commands/render_check/check_rules.h"

namespace zelt::render_check {
namespace {

TEST(CheckRulesTest, CheckPageNames) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The whole name must match: check-, then 1 to 16 hex digits in either case, then .html. A slash
  // or a second suffix therefore fails.
  const Case cases[] = {
      {"check-0.html", true},
      {"check-abcdef.html", true},
      {"check-ABCDEF0123456789.html", true},  // 16 digits
      {"check-1a2B.html", true},
      {"check-.html", false},
      {"check-g1.html", false},
      {"Check-1.html", false},
      {"check-1.htm", false},
      {"check-0123456789abcdef0.html", false},  // 17 digits
      {"check-1.html.html", false},
      {"../check-1.html", false},
      {"check-1/.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_check_file_name(c.name), c.ok) << c.name;
}

TEST(CheckRulesTest, Tokens) {
  struct Case {
    std::string token;
    bool ok;
  };
  // One to 64 ASCII letters, digits or hyphens. An ampersand would start a new pair in the query.
  const Case cases[] = {
      {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
      {"a", true},
      {std::string(64, 'x'), true},
      {std::string(65, 'x'), false},
      {"", false},
      {"a_b", false},
      {"a b", false},
      {"a&r=x", false},
      {"\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_check_token(c.token), c.ok) << c.token;
}

TEST(CheckRulesTest, WidthAndWaitAreClamped) {
  struct Width {
    double asked;
    int window;
  };
  // The width is rounded to the nearest whole number, halves upward, and kept within 320 to 1600.
  for (auto [asked, window] : {Width{100, 320}, Width{5000, 1600}, Width{960, 960}, Width{960.4, 960},
                               Width{960.5, 961}, Width{-3, 320}, Width{1599.6, 1600}})
    EXPECT_EQ(check_window_width(asked), window) << asked;
  // The wait is in milliseconds and is kept within 1000 to 60000.
  EXPECT_EQ(check_wait(0).count(), 1000);
  EXPECT_EQ(check_wait(1000).count(), 1000);
  EXPECT_EQ(check_wait(20000).count(), 20000);
  EXPECT_EQ(check_wait(600000).count(), 60000);
}

TEST(CheckAddressesTest, ThePathIsOneComponentAndThePairsAreFormEncoded) {
  EXPECT_EQ(percent_encode_component("/home/a b/html-preview/check-1.html", {{"v", "tok-1"}}),
            "asset://localhost/%2Fhome%2Fa%20b%2Fhtml-preview%2Fcheck-1.html?v=tok-1");
  // Slashes are escaped too, and other characters byte by byte in UTF-8. Without pairs no question
  // mark is added.
  EXPECT_EQ(percent_encode_component("/x/-_.!~*'()\xC3\xA9#?", {}), "asset://localhost/%2Fx%2F-_.!~*'()%C3%A9%23%3F");
  std::string page = percent_encode_component("/d/check-1.html", {{"v", "t"}});
  // The page address is encoded a second time, so its %2F becomes %252F; decoding p once gives the
  // address back.
  EXPECT_EQ(percent_encode_component("/d/check-host.html", {{"t", "t"}, {"p", page}}),
            "asset://localhost/%2Fd%2Fcheck-host.html?t=t&p=asset%3A%2F%2Flocalhost%2F%252Fd%252Fcheck-1.html%3Fv%3Dt");
}

}  // namespace
}  // namespace zelt::render_check
