#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// The host of an absolute URL as a WHATWG URL parser gives it (lower-cased,
// percent-decoded, IPv4 numbers normalised, IPv6 in brackets); none when the
// text is no URL or the URL has no host.
std::optional<std::string> url_host(std::string_view url);
// The URL's scheme in lower case; none when the text is no URL.
std::optional<std::string> url_scheme(std::string_view url);

// Whether the URL's host is this computer: localhost, 127.0.0.0/8, ::1 or
// ::ffff:127.x.y.z. Plain http is allowed only towards such hosts.
bool is_loopback_address(std::string_view url);

}  // namespace zelt
