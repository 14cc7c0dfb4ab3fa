/*
 * Turns form-encoded query text into name and value pairs and back. Reading splits at "&" and the
 * first "=" before it decodes, so escaped separators stay inside their name or value; writing
 * escapes both parts and adds the separators itself. The lookups scan the list and return pointers
 * into it, which hold only while the list is unchanged.
 */
#include "core/form_urlencoded.h"

namespace zelt {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A single pass, so an escape is decoded once: "%2541" gives "%41". A "%" without two hex digits
// behind it, as in "100%", is copied as it is.
std::string decode_part(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

void encode_part(std::string_view text, std::string& out) {
  static const char* hex = "0123456789ABCDEF";
  // Unsigned, so that bytes from 0x80 up still give indexes of 0 to 15 into `hex`.
  for (unsigned char c : text) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                c == '.' || c == '_';
    if (keep) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

}  // namespace

FormPairs read_form_pairs(std::string_view query) {
  FormPairs pairs;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    if (!piece.empty()) {
      // Only the first "=" splits: "a=b=c" gives the value "b=c", while "a" and "a=" both give an
      // empty one.
      std::size_t eq = piece.find('=');
      std::string_view name = eq == std::string_view::npos ? piece : piece.substr(0, eq);
      std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
      pairs.emplace_back(decode_part(name), decode_part(value));
    }
    start = end + 1;
  }
  return pairs;
}

const std::string* first_form_value(const FormPairs& pairs, std::string_view name) {
  for (const auto& [key, value] : pairs)
    if (key == name) return &value;
  return nullptr;
}

const std::string* last_form_value(const FormPairs& pairs, std::string_view name) {
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

std::string write_form_pairs(const FormPairs& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    // Every pair writes at least its "=", so `out` is empty only before the first.
    if (!out.empty()) out += '&';
    encode_part(key, out);
    out += '=';
    encode_part(value, out);
  }
  return out;
}

}  // namespace zelt
