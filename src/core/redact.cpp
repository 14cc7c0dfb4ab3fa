#include "core/redact.h"

#include <array>
#include <cctype>

namespace zelt {

namespace {

// The prefixes GitHub and GitLab give their tokens.
constexpr std::array<std::string_view, 17> kTokenPrefixes = {
    "github_pat_", "ghp_",   "gho_",  "ghu_",  "ghs_",  "ghr_",     "glpat-",  "gloas-", "gldt-",
    "glrt-",       "glcbt-", "glptt-", "glft-", "glimt-", "glagent-", "glsoat-", "glffct-"};
// A run this long of Base64 or hex characters with letters and digits is taken for a key.
constexpr std::size_t kLongRun = 32;

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_token_char(char c) { return is_alnum(c) || c == '_' || c == '-'; }
bool is_base64_char(char c) { return is_alnum(c) || c == '+' || c == '/' || c == '_'; }
bool ends_authority(char c) {
  return c == '/' || c == '?' || c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' ||
         c == '\'' || c == '<' || c == '>';
}

// Drops "user:password@" from every "scheme://" address.
std::string without_address_logins(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    auto sep = text.find("://", pos);
    if (sep == std::string_view::npos) break;
    std::size_t start = sep + 3;
    std::size_t end = start;
    while (end < text.size() && !ends_authority(text[end])) ++end;
    auto at = text.substr(start, end - start).rfind('@');
    out.append(text.substr(pos, start - pos));
    pos = at == std::string_view::npos ? start : start + at + 1;
  }
  out.append(text.substr(pos));
  return out;
}

bool has_token_prefix(std::string_view text, std::size_t at) {
  if (at > 0 && is_token_char(text[at - 1])) return false;
  for (auto prefix : kTokenPrefixes)
    if (text.substr(at, prefix.size()) == prefix && at + prefix.size() < text.size() &&
        is_token_char(text[at + prefix.size()]))
      return true;
  return false;
}

// A run of Base64 characters that mixes letters and digits: an accidental
// word or path of that length has separators in it.
bool looks_like_key(std::string_view run) {
  if (run.size() < kLongRun) return false;
  bool digit = false, letter = false;
  for (char c : run) {
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if (is_alnum(c)) letter = true;
  }
  return digit && letter;
}

}  // namespace

std::string redact_secrets(std::string_view input) {
  const std::string text = without_address_logins(input);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (has_token_prefix(text, i)) {
      std::size_t end = i;
      while (end < text.size() && is_token_char(text[end])) ++end;
      out += kRedacted;
      i = end;
      continue;
    }
    if (is_base64_char(text[i])) {
      std::size_t end = i;
      while (end < text.size() && is_base64_char(text[end])) ++end;
      auto run = std::string_view(text).substr(i, end - i);
      if (looks_like_key(run)) {
        out += kRedacted;
        while (end < text.size() && text[end] == '=') ++end;  // its padding
      } else {
        out += run;
      }
      i = end;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace zelt
