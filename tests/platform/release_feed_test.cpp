/*
 * Checks the path from the text of an update feed to a release on offer: versions are parsed and
 * ordered, publication times are rewritten, and the feed reader uses both to return a release,
 * nothing, or an error. The feed helper builds a complete feed in which a test varies one part,
 * and the refusal helper turns the reader's error into the sentence it displays. The reader is
 * given the feed as text, so no server is needed.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/error.h"
#include "platform/updater/release_feed.h"
#include "platform/updater/version.h"

namespace zelt {
namespace {

int compare(const char* a, const char* b) {
  auto x = platform::parse_semantic_version(a);
  auto y = platform::parse_semantic_version(b);
  EXPECT_TRUE(x && y) << a << " " << b;
  return platform::compare_versions(*x, *y);
}

TEST(VersionTest, SemanticPrecedence) {
  EXPECT_LT(compare("0.3.4", "0.3.5"), 0);
  // Parts compare as numbers; compared as text, 10 would come before 3.
  EXPECT_LT(compare("0.3.4", "0.10.0"), 0);
  EXPECT_LT(compare("0.9.9", "1.0.0"), 0);
  // Build metadata after the plus sign has no say in the order, so these two rank as equal.
  EXPECT_EQ(compare("0.3.4", "0.3.4+build.7"), 0);
  EXPECT_LT(compare("1.0.0-rc.1", "1.0.0"), 0);
  // The order semver.org gives as its example.
  const char* chain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                         "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0"};
  // Comparing neighbours is enough to pin the whole order; beta.2 before beta.11 shows that
  // numeric identifiers inside a pre-release are also compared as numbers.
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) EXPECT_LT(compare(chain[i], chain[i + 1]), 0) << chain[i];
  // Refused are missing or extra parts, leading zeros, empty identifiers and a number of twenty
  // nines, which is too large for 64 bits.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1..3",
                          "1.2.x", "99999999999999999999.0.0"})
    EXPECT_FALSE(platform::parse_semantic_version(bad)) << bad;
}

TEST(ReleaseFeedTest, PublicationTimeIsWrittenWithItsOffset) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // The clock time stays in its own offset and is not converted to UTC. The hour loses its leading
  // zero, the fraction loses trailing zeros but keeps one digit, and digits past the ninth are
  // dropped: .120000000 becomes .12 and .0000000001 becomes .0. February 29 passes in 2024 and is
  // refused in 2025.
  const Case cases[] = {
      {"2026-03-01T09:05:07.5Z", "2026-03-01 9:05:07.5 +00:00:00"},
      {"2026-03-01T09:05:07Z", "2026-03-01 9:05:07.0 +00:00:00"},
      {"2026-03-01T19:05:07.120000000+02:30", "2026-03-01 19:05:07.12 +02:30:00"},
      {"2026-03-01t00:00:00.0000000001-05:00", "2026-03-01 0:00:00.0 -05:00:00"},
      {"2024-02-29 23:59:59.123456789-00:00", "2024-02-29 23:59:59.123456789 +00:00:00"},
      {"2025-02-29T00:00:00Z", nullptr},
      {"2026-03-01T24:00:00Z", nullptr},
      {"2026-03-01T09:05:07", nullptr},
      {"2026-03-01T09:05:07.Z", nullptr},
      {"2026-03-01", nullptr},
      {"2026-03-01T09:05:07Z ", nullptr},
  };
  for (const auto& c : cases) {
    auto got = platform::format_release_date(c.in);
    if (c.out) EXPECT_EQ(got.value_or("(refused)"), c.out) << c.in;
    else EXPECT_FALSE(got) << c.in;
  }
}

// The reader gets neither a package nor a public key, so this signature only has to be well
// formed, not match anything.
const std::string kSignature = base64_encode(
    "untrusted comment: signature from minisign secret key\n"
    "RUSRCLwV+kTmhoe6yPBY7VBmILMg24KAuOqx6wn7htspBp4hy1YB5C9X6gVgwhIN7SNFwAZD6ULeNcd/7kEGucvjjZ4IWSeVfQ0=\n"
    "trusted comment: tc\n"
    "J5B1UPyQUD75FBJ2QhANNQmD9a6UOV8IZn3UWgXm9wzuJ8kFg7iEHq5ebYuz8840TFzC0WuRxNpOjZnn+qrCAg==\n");

// The extra text is pasted unescaped between two members of the object, so it must be empty or end
// with a comma.
std::string feed(const std::string& version, const std::string& extra = "",
                 const std::string& url = "https://example.com/zelt.tar.gz") {
  return R"({"version":")" + version + R"(",)" + extra + R"("platforms":{"linux-x86_64":{"url":")" + url +
         R"(","signature":")" + kSignature + R"("}}})";
}

std::string refusal(const std::string& text) {
  try {
    platform::read_release_feed(text, "0.3.4", "linux-x86_64");
  } catch (const AppError& e) {
    return e.display();
  }
  // Returned when nothing was thrown, so a feed accepted by mistake shows up as a differing
  // sentence.
  return "(accepted)";
}

TEST(ReleaseFeedTest, NewerReleaseIsRead) {
  auto r = platform::read_release_feed(feed("0.3.5", R"("notes":"Fixes","pub_date":"2026-03-01T09:05:07.5Z",)"),
                                       "0.3.4", "linux-x86_64");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->version, "0.3.5");
  EXPECT_EQ(r->current_version, "0.3.4");
  EXPECT_EQ(r->date, "2026-03-01 9:05:07.5 +00:00:00");
  EXPECT_EQ(r->notes, "Fixes");
  EXPECT_EQ(r->package_url, "https://example.com/zelt.tar.gz");
  // The release carries the signature file's text, already decoded from the feed's Base64.
  EXPECT_EQ(r->signature.rfind("untrusted comment:", 0), 0u);

  auto bare = platform::read_release_feed(feed("1.0.0", R"("notes":null,)"), "0.3.4", "linux-x86_64");
  ASSERT_TRUE(bare);
  // A null in notes counts the same as a missing member.
  EXPECT_FALSE(bare->date);
  EXPECT_FALSE(bare->notes);

  EXPECT_FALSE(platform::read_release_feed(feed("0.3.4"), "0.3.4", "linux-x86_64"));
  EXPECT_FALSE(platform::read_release_feed(feed("0.3.3"), "0.3.4", "linux-x86_64"));
  // A release candidate ranks below its final version, so nothing is offered, and the unusable
  // address "x" raises no error.
  EXPECT_FALSE(platform::read_release_feed(feed("0.3.5-rc.1", "", "x"), "0.3.5", "linux-x86_64"));
  // A feed with nothing for this computer is fine while it offers nothing newer.
  EXPECT_FALSE(platform::read_release_feed(R"({"version":"0.3.4"})", "0.3.4", "linux-x86_64"));
}

TEST(ReleaseFeedTest, BadFeedsAreNamed) {
  // Only the start is compared, since the rest is the detail added about the JSON error.
  EXPECT_EQ(refusal("<html>").rfind("The update feed is not valid JSON: ", 0), 0u);
  EXPECT_EQ(refusal("[1]"), "The update feed is not a release description (a JSON object).");
  EXPECT_EQ(refusal("{}"), "The update feed gives no version.");
  EXPECT_EQ(refusal(R"({"version":3})"), "The update feed's \"version\" is not a text.");
  EXPECT_EQ(refusal(feed("v0.4.0")), "The update feed's version \"v0.4.0\" is not a version like 1.2.3.");
  // 0.4.0 is newer than the running 0.3.4; with an older or equal version the missing platforms
  // would not be reported.
  EXPECT_EQ(refusal(R"({"version":"0.4.0"})"), "The update feed lists no platforms.");
  EXPECT_EQ(refusal(R"({"version":"0.4.0","platforms":{"darwin-aarch64":{}}})"),
            "The update feed offers no package for linux-x86_64.");
  EXPECT_EQ(refusal(R"({"version":"0.4.0","platforms":{"linux-x86_64":{"signature":"x"}}})"),
            "The update feed gives no package address for linux-x86_64.");
  EXPECT_EQ(refusal(feed("0.4.0", R"("pub_date":"yesterday",)")),
            "The update feed's pub_date \"yesterday\" is not an RFC 3339 time.");
  EXPECT_EQ(refusal(feed("0.4.0", R"("notes":["a"],)")), "The update feed's \"notes\" is not a text.");
  EXPECT_EQ(refusal(feed("0.4.0", "", "http://example.com/zelt.tar.gz")),
            "The update package's address must be an https address.");
  EXPECT_EQ(refusal(feed("0.4.0", "", "zelt.tar.gz")), "The update package's address is not an address.");
  EXPECT_EQ(refusal(R"({"version":"0.4.0","platforms":{"linux-x86_64":{"url":"https://e.com/z","signature":"abc"}}})"),
            "The update feed's signature is not the Base64 of a minisign signature file.");
}

}  // namespace
}  // namespace zelt
