/*
 * Cuts text into words in two stages: a piece becomes a list of segments, each flagged as
 * delimiter or not, and split_at() then keeps, drops or joins them by a Behavior. segments_of()
 * makes the segments from pattern matches, character_segments() from a test on each character.
 * parse_pre_tokenizer() chooses the combination by "type" and returns it as a function that holds
 * its own copy of the settings.
 */
#include "ai/tokenizer/pre_tokenizers.h"

#include <fmt/format.h>

#include "ai/tokenizer/description_fields.h"
#include "ai/tokenizer/pattern.h"
#include "core/unicode_text.h"

namespace zelt::ai {

namespace {

enum class Behavior { Removed, Isolated, MergedWithPrevious, MergedWithNext, Contiguous };

// Segments in order add up to the whole piece; text is lost only when split_at() removes
// delimiters.
struct Segment {
  std::u32string text;
  bool delimiter;
};

// The piece cut at each delimiter, the delimiters kept, dropped or joined to a
// neighbour as the behaviour says; empty pieces are dropped.
std::vector<std::u32string> split_at(const std::vector<Segment>& segments, Behavior behavior) {
  std::vector<std::u32string> out;
  bool glue_next = false;  // the last piece waits for what follows (MergedWithNext)
  bool last_delimiter = false;
  for (const auto& s : segments) {
    if (s.text.empty()) continue;
    switch (behavior) {
      case Behavior::Removed:
        if (!s.delimiter) out.push_back(s.text);
        break;
      case Behavior::Isolated: out.push_back(s.text); break;
      case Behavior::MergedWithPrevious:
        // Only the first delimiter of a run joins the piece before it: "a--b" cut at "-" gives
        // "a-", "-", "b".
        if (s.delimiter && !out.empty() && !last_delimiter)
          out.back() += s.text;
        else
          out.push_back(s.text);
        break;
      case Behavior::MergedWithNext:
        // Only the last delimiter of a run joins what follows: "a--b" gives "a", "-", "-b".
        if (glue_next && !s.delimiter)
          out.back() += s.text;
        else
          out.push_back(s.text);
        glue_next = s.delimiter;
        break;
      case Behavior::Contiguous:
        // A run of delimiters becomes one piece: "a--b" gives "a", "--", "b".
        if (s.delimiter && last_delimiter && !out.empty())
          out.back() += s.text;
        else
          out.push_back(s.text);
        break;
    }
    last_delimiter = s.delimiter;
  }
  return out;
}

std::vector<Segment> segments_of(const std::u32string& piece, const std::vector<Pattern::Match>& matches,
                                 bool invert) {
  std::vector<Segment> out;
  std::size_t at = 0;
  for (const auto& [start, end] : matches) {
    // The text between matches takes the opposite flag to the matches, and `invert` swaps the two.
    // Matches that touch leave no gap and so no empty segment.
    if (start > at) out.push_back({piece.substr(at, start - at), invert});
    out.push_back({piece.substr(start, end - start), !invert});
    at = end;
  }
  if (at < piece.size()) out.push_back({piece.substr(at), invert});
  return out;
}

// Each character marked by the test as a delimiter of its own.
template <class Test>
std::vector<Segment> character_segments(const std::u32string& piece, Test is_delimiter) {
  std::vector<Segment> out;
  for (char32_t c : piece) {
    const bool d = is_delimiter(c);
    // A segment opens at the start, at a delimiter and right after one; other characters extend
    // the last. With punctuation as the test, "ab.,c" gives "ab", ".", ",", "c".
    if (d || out.empty() || out.back().delimiter)
      out.push_back({std::u32string(1, c), d});
    else
      out.back().text.push_back(c);
  }
  return out;
}

std::vector<std::u32string> split_on_white_space(const std::u32string& piece) {
  return split_at(character_segments(piece, unicode::is_white_space), Behavior::Removed);
}

bool is_bert_punctuation(char32_t c) {
  // The ASCII ranges take in symbols such as $, + and ^, which Unicode does not class as
  // punctuation, so these split words too.
  const bool ascii = (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
  return ascii || unicode::is_punctuation(c);
}

// White space is removed first, then each word is cut at punctuation, which stays as pieces of its
// own: "don't stop" gives "don", "'", "t", "stop".
std::vector<std::u32string> bert_words(const std::u32string& piece) {
  std::vector<std::u32string> out;
  for (const auto& word : split_on_white_space(piece)) {
    auto parts = split_at(character_segments(word, is_bert_punctuation), Behavior::Isolated);
    out.insert(out.end(), parts.begin(), parts.end());
  }
  return out;
}

Behavior behavior_named(const std::string& name) {
  if (name == "Removed") return Behavior::Removed;
  if (name == "Isolated") return Behavior::Isolated;
  if (name == "MergedWithPrevious") return Behavior::MergedWithPrevious;
  if (name == "MergedWithNext") return Behavior::MergedWithNext;
  if (name == "Contiguous") return Behavior::Contiguous;
  throw TokenizerError(fmt::format("unknown split behavior `{}`", name));
}

// The function holds a copy of the pattern; for a regular expression the copies share its mutex,
// so concurrent calls take turns while searching.
PreTokenizer pattern_split(Pattern pattern, Behavior behavior, bool invert) {
  return [=](const std::u32string& piece) {
    return split_at(segments_of(piece, pattern.find_all(piece), invert), behavior);
  };
}

}  // namespace

PreTokenizer parse_pre_tokenizer(const nlohmann::json& d) {
  // The whole piece is returned as one word, even an empty one, whereas split_at() returns nothing
  // for an empty piece.
  if (d.is_null()) return [](const std::u32string& piece) { return std::vector<std::u32string>{piece}; };
  const std::string type = component_type(d, "pre_tokenizer");
  if (type == "BertPreTokenizer") return bert_words;
  if (type == "WhitespaceSplit") return split_on_white_space;
  // Runs of word characters, and runs of what is neither word nor blank.
  if (type == "Whitespace") return pattern_split(Pattern::regex(R"(\w+|[^\w\s]+)"), Behavior::Removed, true);
  if (type == "Split") {
    const auto it = d.find("pattern");
    if (it == d.end()) throw TokenizerError("the Split pre_tokenizer has no pattern");
    return pattern_split(Pattern::from_json(*it), behavior_named(field_or<std::string>(d, "behavior", "Removed")),
                         field_or(d, "invert", false));
  }
  if (type == "Sequence") {
    std::vector<PreTokenizer> steps;
    for (const auto& step : member_array(d, "pretokenizers")) steps.push_back(parse_pre_tokenizer(step));
    return [steps](const std::u32string& piece) {
      // Each step cuts the pieces the step before it left, keeping the order of the text. With no
      // steps the piece comes back whole.
      std::vector<std::u32string> pieces{piece};
      for (const auto& step : steps) {
        std::vector<std::u32string> next;
        for (const auto& p : pieces) {
          auto parts = step(p);
          next.insert(next.end(), parts.begin(), parts.end());
        }
        pieces = std::move(next);
      }
      return pieces;
    };
  }
  throw TokenizerError(fmt::format("unknown pre_tokenizer type `{}`", type));
}

}  // namespace zelt::ai
