/*
 * Turns a feed's JSON text into a Release, or into nothing when its version isn't above the
 * running one. The versions are compared first, and only a newer one has its date, address and
 * signature checked. A fault found on the way throws an AppError with a sentence, so a returned
 * Release has passed all these checks. The date formatter instead returns none on bad text, and
 * the reader turns that into an error.
 */
#include "platform/updater/release_feed.h"

#include <fmt/format.h>

#include "core/base64.h"
#include "core/error.h"
#include "core/json.h"
#include "core/url.h"
#include "platform/system_info.h"
#include "platform/updater/minisign.h"
#include "platform/updater/version.h"

namespace zelt::platform {

namespace {

[[noreturn]] void feed_error(std::string message) { throw AppError::other(std::move(message)); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `n` digits at `pos`; none when they are not all digits.
std::optional<int> digits(std::string_view s, std::size_t pos, std::size_t n) {
  // The length check lets callers ask for fixed positions in a text that may be too short.
  if (pos + n > s.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (!is_digit(s[i])) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// `month` must be 1 to 12, as it indexes the table. Of the century years only those divisible by
// 400 are leap years: 2000 has a 29 February, 1900 has not.
int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// A missing field and a null one both count as not given; a value of another type refuses the
// whole feed.
std::optional<std::string> optional_text(const Json& feed, const char* name) {
  auto it = feed.find(name);
  if (it == feed.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) feed_error(fmt::format("The update feed's \"{}\" is not a text.", name));
  return it->get<std::string>();
}

}  // namespace

std::optional<std::string> format_release_date(std::string_view s) {
  // YYYY-MM-DD
  auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  // The length is tested before the separators, and 11 characters also cover the one read at index
  // 10 below.
  if (!year || !month || !day || s.size() < 11 || s[4] != '-' || s[7] != '-') return std::nullopt;
  // The month's range is tested before days_in_month uses it.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  char sep = s[10];
  if (sep != 'T' && sep != 't' && sep != ' ') return std::nullopt;
  // HH:MM:SS
  auto hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
  // At least 20 characters, so that index 19, where the fraction or the offset begins, can be
  // read.
  if (!hour || !minute || !second || s.size() < 20 || s[13] != ':' || s[16] != ':') return std::nullopt;
  // A leap second (":60") is refused.
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  std::size_t pos = 19;
  std::string fraction;
  if (s[pos] == '.') {
    ++pos;
    std::size_t start = pos;
    while (pos < s.size() && is_digit(s[pos])) ++pos;
    // A point needs at least one digit after it.
    if (pos == start) return std::nullopt;
    // Nanoseconds are the finest unit kept.
    fraction = std::string(s.substr(start, std::min<std::size_t>(pos - start, 9)));
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Trailing zeros are gone by now: "500" has become "5". "000" and a missing fraction both end as
  // "0", so the result has a digit after the point in every case.
  if (fraction.empty()) fraction = "0";
  // Z or ±HH:MM
  if (pos >= s.size()) return std::nullopt;
  char sign = '+';
  int off_h = 0, off_m = 0;
  if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    sign = s[pos];
    auto h = digits(s, pos + 1, 2), m = digits(s, pos + 4, 2);
    if (!h || !m || pos + 3 >= s.size() || s[pos + 3] != ':' || *h > 23 || *m > 59) return std::nullopt;
    off_h = *h;
    off_m = *m;
    pos += 6;
    // "-00:00" is written with a plus, the same as "Z".
    if (off_h == 0 && off_m == 0) sign = '+';
  } else {
    return std::nullopt;
  }
  // Anything left after the offset makes the text invalid.
  if (pos != s.size()) return std::nullopt;
  // The hour alone is not padded: 09:05:07 becomes "9:05:07". The offset's seconds are fixed at
  // 00, since the input has none.
  return fmt::format("{:04}-{:02}-{:02} {}:{:02}:{:02}.{} {}{:02}:{:02}:00", *year, *month, *day, *hour, *minute,
                     *second, fraction, sign, off_h, off_m);
}

std::string release_target() { return "linux-" + architecture(); }

// A text without a scheme is refused before the loopback test is asked.
bool is_allowed_update_address(std::string_view url) {
  auto scheme = url_scheme(url);
  return scheme && (*scheme == "https" || is_loopback_address(url));
}

std::optional<Release> read_release_feed(std::string_view feed_text, std::string_view current_version,
                                         std::string_view target) {
  Json feed;
  try {
    feed = Json::parse(feed_text);
  } catch (const Json::exception& e) {
    feed_error(fmt::format("The update feed is not valid JSON: {}", e.what()));
  }
  // An array or a bare number parses as JSON too, so the shape is checked on its own.
  if (!feed.is_object()) feed_error("The update feed is not a release description (a JSON object).");

  auto version_text = optional_text(feed, "version");
  if (!version_text) feed_error("The update feed gives no version.");
  auto version = parse_semantic_version(*version_text);
  if (!version) feed_error(fmt::format("The update feed's version \"{}\" is not a version like 1.2.3.", *version_text));
  auto current = parse_semantic_version(current_version);
  if (!current) feed_error(fmt::format("The running version \"{}\" is not a version like 1.2.3.", current_version));
  // An equal or older version ends here, before the platforms are looked at, so such a feed needs
  // no entry for this target.
  if (compare_versions(*version, *current) <= 0) return std::nullopt;

  Release release;
  release.version = *version_text;
  release.current_version = std::string(current_version);
  release.target = std::string(target);
  release.notes = optional_text(feed, "notes");
  // The date may be missing, but one that is present and malformed refuses the release.
  if (auto pub_date = optional_text(feed, "pub_date")) {
    release.date = format_release_date(*pub_date);
    if (!release.date) feed_error(fmt::format("The update feed's pub_date \"{}\" is not an RFC 3339 time.", *pub_date));
  }

  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object())
    feed_error("The update feed lists no platforms.");
  auto entry = platforms->find(std::string(target));
  if (entry == platforms->end()) feed_error(fmt::format("The update feed offers no package for {}.", target));
  if (!entry->is_object()) feed_error(fmt::format("The update feed's entry for {} is not an object.", target));
  auto url = entry->find("url");
  if (url == entry->end() || !url->is_string())
    feed_error(fmt::format("The update feed gives no package address for {}.", target));
  // The release keeps the parsed address's own spelling, not the feed's text.
  auto parsed = parse_url(url->get<std::string>());
  if (!parsed) feed_error("The update package's address is not an address.");
  if (!is_allowed_update_address(url->get<std::string>()))
    feed_error("The update package's address must be an https address.");
  release.package_url = parsed->href();

  auto signature = entry->find("signature");
  if (signature == entry->end() || !signature->is_string())
    feed_error(fmt::format("The update feed gives no signature for {}.", target));
  // The signature is parsed here only to refuse a malformed one before anything is downloaded. The
  // release keeps the decoded text, which SelfUpdater::verify parses again without a Base64 step.
  auto signature_file = base64_decode(signature->get<std::string>());
  if (!signature_file || !parse_minisign_signature(*signature_file))
    feed_error("The update feed's signature is not the Base64 of a minisign signature file.");
  release.signature = *signature_file;
  return release;
}

}  // namespace zelt::platform
