#pragma once
// The rules for the address of the user's own model server: what may be
// saved, where a key may be sent, and how the server is named in sentences.
#include <string>
#include <string_view>

namespace zelt::ai {

// The address to store and use: the text trimmed and without trailing "/",
// kept as written (not as the URL parser would re-write it). Throws AppError
// Other with a sentence for the user when it is not an http(s) address with a
// host, or carries a user name, a password, a query or a fragment.
std::string normalize_base_url(std::string_view text);

// A key may go over https anywhere, over plain http only to this computer.
// Throws AppError Other when `sends_key` and neither holds.
void check_key_transport(std::string_view address, bool sends_key);

// The server as sentences name it: its host (IPv6 in brackets), with ":port"
// when the port is not the scheme's own; "the model's server" when the
// address names no host.
std::string model_host_label(std::string_view address);

}  // namespace zelt::ai
