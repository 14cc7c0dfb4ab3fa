#include "sync/tree/name_file_checks.h"

#include <fmt/format.h>

#include "core/unicode_text.h"
#include "core/utf8_text.h"
#include "sync/tree/metadata_dates.h"

namespace zelt::sync {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

// A joiner that glues two symbols into one emoji ("👨‍🔧"); marks such as a
// variation selector may stand before it.
bool joins_symbols(const std::u32string& name, std::size_t at) {
  std::size_t before = at;
  while (before > 0 && unicode::is_mark(name[before - 1])) --before;
  return before > 0 && unicode::is_symbol(name[before - 1]) && at + 1 < name.size() &&
         unicode::is_symbol(name[at + 1]);
}

bool has_hidden_characters(const std::u32string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char32_t c = name[i];
    if (c == 0xFFFD || unicode::is_line_separator(c)) return true;
    if (unicode::is_control_or_format(c) && !(c == kZeroWidthJoiner && joins_symbols(name, i))) return true;
  }
  return false;
}

bool is_scheme_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// One word of the name opens something when clicked or pasted: "x://…",
// "www.…", or a scheme of two or more letters and a colon with something after
// it that is not a number ("zelt:join?…", "mailto:…"; "Bay:3" stays a name).
bool word_is_link(std::string_view word) {
  if (word.find("://") != std::string_view::npos) return true;
  if (ascii_lower(word.substr(0, 4)) == "www.") return true;
  const auto colon = word.find(':');
  if (colon == std::string_view::npos || colon < 2 || colon + 1 >= word.size()) return false;
  const auto first = word[0];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  for (std::size_t i = 0; i < colon; ++i)
    if (!is_scheme_character(word[i])) return false;
  const auto rest = word.substr(colon + 1);
  return rest.find_first_not_of("0123456789") != std::string_view::npos;
}

bool holds_link(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size()) {
    auto end = name.find(' ', start);
    if (end == std::string_view::npos) end = name.size();
    if (word_is_link(name.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> name_file_refusal(const NameFile& file, SystemTime now) {
  static_assert(kMetadataClockLeeway == std::chrono::minutes(5), "the warning names the leeway");
  const auto name = trim_white_space(file.name);
  if (name.empty()) return "The space's name file is not one Zelt wrote";
  if (dated_ahead(file, now))
    return "The space's name file is dated more than five minutes ahead of this computer's clock; it was not taken";
  const auto points = unicode::code_points(name);
  if (has_hidden_characters(points))
    return "The space's name file holds control or invisible characters in the name; it was not taken";
  if (points.size() > kSpaceNameRefusedCharacters)
    return fmt::format("The space's name file holds a name of more than {} characters; it was not taken",
                       kSpaceNameRefusedCharacters);
  if (holds_link(collapse_white_space(name)))
    return "The space's name file holds a link, not a plain name; it was not taken";
  return std::nullopt;
}

}  // namespace zelt::sync
