#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// An absolute URL as a WHATWG URL parser reads it. Parts are kept in their
// serialised (percent-encoded) form.
struct UrlParts {
  std::string scheme;  // lower case
  std::string username;
  std::string password;
  std::optional<std::string> host;  // none when the URL has no authority (file URLs: none for an empty host)
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::string path;  // dot segments resolved; "/" at least for http(s)
  std::optional<std::string> query;
  // Present, possibly empty, when the text has a "#": a bare "#" is a fragment too.
  std::optional<std::string> fragment;
  bool opaque_path = false;  // "mailto:x": the path is not a list of segments
  // The URL as text without its fragment: what a request should be sent to, so
  // that the address checked is the address fetched.
  std::string href() const;
};

// None when the text is no URL.
std::optional<UrlParts> parse_url(std::string_view url);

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
