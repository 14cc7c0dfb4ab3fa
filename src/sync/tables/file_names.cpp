/*
 * Decides which texts may name a file and turns other text into such a name. The checks build on
 * each other: is_safe_file_name joins the plain, sanitized and portable tests, while
 * is_safe_relative_path applies its own test to each part of a path.
 */
#include "sync/tables/file_names.h"

#include "core/utf8_text.h"

namespace zelt::sync {

namespace {
bool keeps(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}
}  // namespace

std::string sanitize_file_name(std::string_view text) {
  // Ill-formed UTF-8 counts as the U+FFFD characters that stand in its place in
  // the file's own text, so the name agrees with the id written inside it.
  const std::string valid = utf8_lossy(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    auto c = static_cast<unsigned char>(valid[i]);
    if (c < 0x80) {
      out += keeps(static_cast<char>(c)) ? static_cast<char>(c) : '_';
      ++i;
      continue;
    }
    // One "_" per code point, whatever its length.
    out += '_';
    // The lead byte gives the sequence length, which holds only because utf8_lossy made the text
    // well-formed. "é" is C3 A9, so i moves by 2 and one "_" is written.
    i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  }
  return out;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
}

bool is_portable_file_name(std::string_view name) {
  // Only the part before the first dot counts: "NUL.tar.gz" gives "nul" and is refused, "console"
  // passes.
  std::string_view stem = name.substr(0, name.find('.'));
  std::string lower;
  for (char c : stem) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul") return false;
  if (lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '0' &&
      lower[3] <= '9')
    return false;
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return false;
  return true;
}

bool is_safe_file_name(std::string_view name) {
  return is_plain_file_name(name) && sanitize_file_name(name) == name && is_portable_file_name(name);
}

bool is_safe_relative_path(std::string_view path) {
  if (path.empty()) return false;
  std::size_t pos = 0;
  for (;;) {
    auto end = path.find('/', pos);
    auto name = path.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // An empty name also catches a leading, trailing or doubled slash: "a/" has "" as its second
    // name.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\:") != std::string_view::npos)
      return false;
    if (end == std::string_view::npos) return true;
    pos = end + 1;
  }
}

}  // namespace zelt::sync
