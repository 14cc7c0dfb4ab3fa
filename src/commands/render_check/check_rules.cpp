/*
 * Checks the names and tokens a render check is given, and brings its numbers into range instead
 * of refusing them.
 */
#include "commands/render_check/check_rules.h"

#include <algorithm>
#include <cmath>

namespace zelt::render_check {

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_check_file_name(std::string_view name) {
  constexpr std::string_view prefix = "check-";
  constexpr std::string_view suffix = ".html";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  // Keeps the subtraction below from wrapping; "check-1a.html" has 13 characters, which leaves the
  // 2 digits "1a".
  if (name.size() < prefix.size() + suffix.size()) return false;
  std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return !digits.empty() && digits.size() <= 16 && std::all_of(digits.begin(), digits.end(), is_hex_digit);
}

bool is_check_token(std::string_view token) {
  if (token.empty() || token.size() > 64) return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

int check_window_width(double width) {
  // Needed before the clamp: comparisons with NaN are false, so std::clamp would hand it through
  // to the rounding.
  if (std::isnan(width)) return kMinWidth;
  // Clamped before rounding, so infinities and huge values fit an int; 700.5 gives 701 and 5000
  // gives 1600.
  double clamped = std::clamp(width, static_cast<double>(kMinWidth), static_cast<double>(kMaxWidth));
  return static_cast<int>(std::lround(clamped));
}

std::chrono::milliseconds check_wait(std::uint64_t timeout_ms) {
  // Clamped while still unsigned, so a huge value cannot turn negative in the signed duration; 0
  // gives 1,000 and 90,000 gives 60,000.
  return std::chrono::milliseconds(std::clamp<std::uint64_t>(timeout_ms, 1000, 60000));
}

}  // namespace zelt::render_check
