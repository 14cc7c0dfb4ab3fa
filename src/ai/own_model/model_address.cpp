/*
 * Checks and words the address of a model server in three independent steps: cleaning it for
 * storage, deciding whether a key may travel to it, and naming it in sentences. Each parses the
 * text afresh, so the last two also accept an address that was never normalized.
 */
#include "ai/own_model/model_address.h"

#include "core/error.h"
#include "core/url.h"
#include "core/utf8_text.h"

namespace zelt::ai {

std::string normalize_base_url(std::string_view text) {
  std::string_view address = trim_white_space(text);
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  auto url = parse_url(address);
  if (!url) throw AppError::other("That is not an address Zelt can use. It starts with http:// or https://");
  if (url->scheme != "http" && url->scheme != "https")
    throw AppError::other("The address must start with http:// or https://");
  if (!url->host || url->host->empty()) throw AppError::other("The address has no server name in it.");
  if (!url->username.empty() || !url->password.empty())
    throw AppError::other("Put the key in the key field, not in the address.");
  if (url->query || url->fragment)
    throw AppError::other(
        "The address cannot have ? or # in it. Use the server's base address, usually ending in /v1.");
  return std::string(address);
}

void check_key_transport(std::string_view address, bool sends_key) {
  auto url = parse_url(trim_white_space(address));
  if (url && url->scheme == "https") return;
  if (!sends_key) return;
  // Reached only with a key and without https. An address that does not parse also comes this far.
  if (is_loopback_address(address)) return;
  throw AppError::other(
      "Zelt will not send a key over http:// to another computer, where anyone on the network could read it. "
      "Use https://, or leave the key empty.");
}

std::string model_host_label(std::string_view address) {
  auto url = parse_url(trim_white_space(address));
  if (!url || !url->host || url->host->empty()) return "the model's server";
  std::string label = *url->host;
  if (url->port) label += ":" + std::to_string(*url->port);
  return label;
}

}  // namespace zelt::ai
