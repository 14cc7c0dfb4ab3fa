/*
 * Builds an asset address by encoding the path byte by byte and adding the query last.
 */
#include "commands/render_check/check_addresses.h"

#include "core/error.h"
#include "core/url.h"

namespace zelt::render_check {

namespace {

bool stays(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string percent_encode_component(std::string_view absolute_path, const FormPairs& pairs) {
  static const char* hex = "0123456789ABCDEF";
  std::string address = "asset://localhost/";
  // The bytes must be unsigned: a negative char would index the hex table out of bounds. "/"
  // (0x2F) becomes "%2F", and "é" (C3 A9) becomes "%C3%A9".
  for (unsigned char c : absolute_path) {
    if (stays(c)) {
      address += static_cast<char>(c);
    } else {
      address += '%';
      address += hex[c >> 4];
      address += hex[c & 15];
    }
  }
  // Checked before the query is added, so the error text shows the path part alone.
  if (!parse_url(address)) throw AppError::other("invalid address: " + address);
  if (!pairs.empty()) address += "?" + write_form_pairs(pairs);
  return address;
}

}  // namespace zelt::render_check
