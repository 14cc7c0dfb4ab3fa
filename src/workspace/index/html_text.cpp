#include "workspace/index/html_text.h"

#include <array>
#include <functional>
#include <utility>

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

const RE2& hidden_blocks() {
  static const RE2& re = pattern(
      R"((?is)<(script|style|head|noscript|template|svg)\b.*?</\s*(script|style|head|noscript|template|svg)\s*>)");
  return re;
}
const RE2& headings() {
  static const RE2& re = pattern(R"((?is)<h([1-6])\b[^>]*>(.*?)</h[1-6]\s*>)");
  return re;
}
const RE2& line_breaks() {
  static const RE2& re =
      pattern(R"((?i)<br\s*/?>|</(p|div|li|tr|section|article|table|ul|ol|blockquote|pre|figure)\s*>)");
  return re;
}
const RE2& list_items() {
  static const RE2& re = pattern(R"((?i)<li\b[^>]*>)");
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
