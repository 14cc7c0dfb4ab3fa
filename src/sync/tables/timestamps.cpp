/*
 * Turns timestamp text into milliseconds since the epoch by trying the accepted forms in turn.
 * Each form starts a new Reader at the beginning of the text, fills a DateTime and leaves range
 * checks and conversion to millis(). A form succeeds only if it uses up the whole text; failures
 * travel up as nullopt.
 */
#include "sync/tables/timestamps.h"

#include "core/utf8_text.h"

namespace zelt::sync {

namespace {

// A cursor over the text being read.
struct Reader {
  std::string_view s;
  std::size_t pos = 0;

  bool done() const { return pos == s.size(); }
  // Moves only on a match, so after a false the caller can try another character at the same
  // place.
  bool take(char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool take_any(std::string_view set, char* which = nullptr) {
    if (pos < s.size() && set.find(s[pos]) != std::string_view::npos) {
      if (which) *which = s[pos];
      ++pos;
      return true;
    }
    return false;
  }
  // Between min and max digits.
  std::optional<int> number(int min, int max) {
    // Stops after max digits and leaves the rest unread. When too few are found, those read stay
    // consumed, so callers give up instead of retrying.
    int value = 0, count = 0;
    while (count < max && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      value = value * 10 + (s[pos] - '0');
      ++pos;
      ++count;
    }
    if (count < min) return std::nullopt;
    return value;
  }
  // One or more digits after a point, as nanoseconds (digits past the ninth dropped).
  std::optional<std::int64_t> fraction_nanos() {
    std::int64_t nanos = 0;
    int count = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits past the ninth are still consumed, or done() would fail later; skipping them in the
      // sum also prevents overflow.
      if (count < 9) nanos = nanos * 10 + (s[pos] - '0');
      ++count;
      ++pos;
    }
    if (count == 0) return std::nullopt;
    // Scales short fractions up: ".5" gives 5 after one digit, then eight multiplications make
    // 500000000.
    for (int k = count; k < 9; ++k) nanos *= 10;
    return nanos;
  }
};

bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap_year(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(int y, int m, int d) {
  // January and February count as months of the previous year, which puts the leap day last. For
  // 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t nanos = 0;
  int offset_minutes = 0;

  std::optional<std::int64_t> millis() const {
    // The month is tested first because days_in_month uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // A leap second counts as the first second of the next minute.
    std::int64_t seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
                           static_cast<std::int64_t>(offset_minutes) * 60;
    // The fraction is added after the signed seconds, so it moves forward before 1970 too:
    // 1969-12-31T23:59:59.5Z is -1000 + 500 = -500.
    return seconds * 1000 + nanos / 1'000'000;
  }
};

// field_min is the fewest digits for month and day: with 1, "2024-3-5" reads; with 2 it does not.
// The year needs four digits either way.
bool read_date(Reader& r, DateTime& t, int field_min) {
  auto y = r.number(4, 4);
  if (!y || !r.take('-')) return false;
  auto m = r.number(field_min, 2);
  if (!m || !r.take('-')) return false;
  auto d = r.number(field_min, 2);
  if (!d) return false;
  t.year = *y;
  t.month = *m;
  t.day = *d;
  return true;
}

bool read_time(Reader& r, DateTime& t, int field_min) {
  auto h = r.number(field_min, 2);
  if (!h || !r.take(':')) return false;
  auto mi = r.number(field_min, 2);
  if (!mi || !r.take(':')) return false;
  auto s = r.number(field_min, 2);
  if (!s) return false;
  t.hour = *h;
  t.minute = *mi;
  t.second = *s;
  return true;
}

// YYYY-MM-DD(T|t| )HH:MM:SS[.f](Z|z|±HH:MM)
std::optional<std::int64_t> rfc3339(std::string_view text) {
  Reader r{text};
  DateTime t;
  if (!read_date(r, t, 2) || !r.take_any("Tt ") || !read_time(r, t, 2)) return std::nullopt;
  if (r.take('.')) {
    auto f = r.fraction_nanos();
    if (!f) return std::nullopt;
    t.nanos = *f;
  }
  char sign = 0;
  if (r.take_any("Zz")) {
    t.offset_minutes = 0;
  } else if (r.take_any("+-", &sign)) {
    auto oh = r.number(2, 2);
    if (!oh || !r.take(':')) return std::nullopt;
    auto om = r.number(2, 2);
    if (!om || *oh > 23 || *om > 59) return std::nullopt;
    // millis() subtracts this: 10:00 at +02:00 has offset 120 and becomes 08:00 UTC.
    t.offset_minutes = (sign == '-' ? -1 : 1) * (*oh * 60 + *om);
  } else {
    return std::nullopt;
  }
  if (!r.done()) return std::nullopt;
  return t.millis();
}

// "%Y-%m-%d{sep}%H:%M:%S" with an optional fraction ("%.f") when `fraction`.
std::optional<std::int64_t> naive(std::string_view text, char separator, bool fraction) {
  Reader r{text};
  DateTime t;
  if (!read_date(r, t, 1) || !r.take(separator) || !read_time(r, t, 1)) return std::nullopt;
  if (fraction && r.take('.')) {
    auto f = r.fraction_nanos();
    if (!f) return std::nullopt;
    t.nanos = *f;
  }
  // Anything left over fails the form, so a text with an offset is never read as UTC by mistake.
  if (!r.done()) return std::nullopt;
  return t.millis();
}

std::optional<std::int64_t> date_only(std::string_view text) {
  Reader r{text};
  DateTime t;
  if (!read_date(r, t, 1) || !r.done()) return std::nullopt;
  return t.millis();
}

}  // namespace

std::optional<std::int64_t> parse_timestamp_millis(std::string_view text) {
  text = trim_white_space(text);
  if (text.empty()) return std::nullopt;
  if (auto v = rfc3339(text)) return v;
  if (auto v = naive(text, 'T', true)) return v;
  if (auto v = naive(text, ' ', true)) return v;
  // The two patterns without a fraction read nothing the two above do not.
  return date_only(text);
}

std::int64_t millis_or_epoch(std::string_view text) { return parse_timestamp_millis(text).value_or(0); }

std::optional<std::int64_t> parse_rfc3339_millis(std::string_view text) { return rfc3339(text); }

// An unreadable stamp gives false here, unlike in millis_or_epoch, where it would count as 1970; a
// stamp equal to now gives true.
bool is_not_in_future(std::string_view text, SystemTime now) {
  auto ms = parse_timestamp_millis(text);
  return ms && *ms <= unix_millis(now);
}

}  // namespace zelt::sync
