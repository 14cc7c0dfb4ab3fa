#include "workspace/index/html_text.h"

#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <re2/re2.h>

#include "core/utf8_text.h"
#include "workspace/index/text_lines.h"

namespace zelt::workspace {

namespace {

// Compiled once per process on first use. A DFA that outgrows its memory
// falls back to the slower linear engine; that is no error worth a line on
// standard error.
const RE2& pattern(std::string_view text) {
  RE2::Options options;
  options.set_log_errors(false);
  // Leaked on purpose: the patterns live as long as the process.
  return *new RE2(re2::StringPiece(text.data(), text.size()), options);
}

// The rules mean Unicode white space and Unicode word boundaries, which RE2's
// \s and \b are not (they stop at ASCII). {space} is the White_Space property.
// A tag name ends where a character follows that is no Unicode word character
// (letter, mark, decimal digit, letter number, connector punctuation, joiner):
// "[^{word}]" takes that character into the rest of the tag.
const RE2& rule(std::string_view text) {
  constexpr std::string_view kSpace = R"([\t-\r\x{85}\pZ])";
  constexpr std::string_view kWord = R"(\p{L}\p{M}\p{Nd}\p{Nl}\p{Pc}\x{200C}\x{200D})";
  return pattern(fmt::format(fmt::runtime(text), fmt::arg("space", kSpace), fmt::arg("word", kWord)));
}

const RE2& hidden_blocks() {
  // The empty alternative first: the block ends at the first closing tag,
  // even one right after the name.
  static const RE2& re = rule(
      R"((?is)<(script|style|head|noscript|template|svg)(?:|[^{word}].*?))"
      R"(</{space}*(script|style|head|noscript|template|svg){space}*>)");
  return re;
}
const RE2& headings() {
  static const RE2& re = rule(R"((?is)<h([1-6])(?:[^>{word}][^>]*)?>(.*?)</h[1-6]{space}*>)");
  return re;
}
const RE2& line_breaks() {
  static const RE2& re =
      rule(R"((?i)<br{space}*/?>|</(p|div|li|tr|section|article|table|ul|ol|blockquote|pre|figure){space}*>)");
  return re;
}
const RE2& list_items() {
  static const RE2& re = rule(R"((?i)<li(?:[^>{word}][^>]*)?>)");
  return re;
}
const RE2& any_tag() {
  static const RE2& re = pattern(R"((?s)<[^>]+>)");
  return re;
}

// Every leftmost, non-overlapping match replaced by what `replacement` makes of
// its groups (group 0 is the whole match).
std::string replace_matches(std::string_view text, const RE2& re,
                            const std::function<std::string(const re2::StringPiece* groups)>& replacement) {
  const int count = re.NumberOfCapturingGroups() + 1;
  std::array<re2::StringPiece, 4> groups;
  const re2::StringPiece input(text.data(), text.size());
  std::string out;
  std::size_t pos = 0;
  while (pos <= text.size() && re.Match(input, pos, text.size(), RE2::UNANCHORED, groups.data(), count)) {
    const std::size_t begin = static_cast<std::size_t>(groups[0].data() - text.data());
    const std::size_t end = begin + groups[0].size();
    out.append(text.substr(pos, begin - pos));
    out += replacement(groups.data());
    if (end == begin) {
      // None of the patterns matches empty text; step over it all the same.
      if (begin < text.size()) out += text[begin];
      pos = begin + 1;
    } else {
      pos = end;
    }
  }
  if (pos < text.size()) out.append(text.substr(pos));
  return out;
}

std::string replace_matches(std::string_view text, const RE2& re, std::string_view literal) {
  return replace_matches(text, re, [&](const re2::StringPiece*) { return std::string(literal); });
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t at; (at = text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
    out.append(text, pos, at - pos);
    out += to;
  }
  out.append(text, pos);
  text = std::move(out);
}

}  // namespace

std::string html_to_text(std::string_view html) {
  std::string text = replace_matches(html, hidden_blocks(), " ");
  text = replace_matches(text, headings(), [](const re2::StringPiece* groups) {
    const int level = groups[1][0] - '0';
    std::string heading = "\n";
    heading.append(static_cast<std::size_t>(level), '#');
    heading += ' ';
    heading.append(groups[2].data(), groups[2].size());
    heading += '\n';
    return heading;
  });
  text = replace_matches(text, line_breaks(), "\n");
  text = replace_matches(text, list_items(), "\n- ");
  text = replace_matches(text, any_tag(), " ");
  // "&amp;" last, so an escaped entity is decoded once only.
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities) replace_all(text, entity, character);

  std::string out;
  for (const auto line : split_text_lines(text)) {
    std::string cleaned = collapse_white_space(line);
    if (cleaned.empty()) continue;
    if (!out.empty()) out += '\n';
    out += cleaned;
  }
  return out;
}

}  // namespace zelt::workspace
