#include "core/url.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdint>
#include <vector>

#include "core/utf8_text.h"

namespace zelt {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }


bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = lower(c);
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
      };
      int a = hex(s[i + 1]), b = hex(s[i + 2]);
      if (a >= 0 && b >= 0) {
        out += char(a * 16 + b);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// One IPv4 part: decimal, 0x hex or leading-zero octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  if (part.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : part) {
    int d;
    if (std::isdigit(static_cast<unsigned char>(c))) d = c - '0';
    else if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f') d = lower(c) - 'a' + 10;
    else return std::nullopt;
    if (d >= base) return std::nullopt;
    v = v * base + d;
    if (v > 0xFFFFFFFFull * 256) return std::nullopt;  // far beyond any valid address
  }
  return v;
}

bool ends_in_number(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  if (!parts.empty() && parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && std::isdigit(static_cast<unsigned char>(c));
    if (all_digits) return true;
  }
  return ipv4_number(last).has_value();
}

// WHATWG IPv4 parsing; none marks a failure of the whole URL.
std::optional<std::uint32_t> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto p : parts) {
    auto n = ipv4_number(p);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t v = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) v += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(v);
}

bool in_c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7E; }
bool in_query_set(unsigned char c, bool special) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || (special && c == '\'');
}
bool in_fragment_set(unsigned char c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_path_set(unsigned char c) {
  return in_query_set(c, false) || c == '?' || c == '`' || c == '{' || c == '}';
}
bool in_userinfo_set(unsigned char c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
         c == '|';
}

template <class InSet>
std::string percent_encode(std::string_view s, InSet in_set) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (in_set(c)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

bool is_single_dot(std::string_view seg) { return seg == "." || ascii_lower(seg) == "%2e"; }
bool is_double_dot(std::string_view seg) {
  std::string l = ascii_lower(seg);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// A hierarchical path as the URL serialises it: dot segments resolved, each
// segment percent-encoded. `raw` begins at the first slash (or is empty).
std::string serialize_path(std::string_view raw, bool special) {
  std::vector<std::string> segments;
  if (!raw.empty()) raw.remove_prefix(1);
  auto is_sep = [&](char c) { return c == '/' || (special && c == '\\'); };
  for (;;) {
    std::size_t cut = 0;
    while (cut < raw.size() && !is_sep(raw[cut])) ++cut;
    std::string_view seg = raw.substr(0, cut);
    bool last = cut == raw.size();
    if (is_double_dot(seg)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(seg)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(percent_encode(seg, in_path_set));
    }
    if (last) break;
    raw.remove_prefix(cut + 1);
  }
  std::string out;
  for (const auto& seg : segments) out += "/" + seg;
  return out.empty() ? "/" : out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// The host part of an authority; false when the URL fails on it.
bool parse_host(std::string_view host_port, bool special, bool file, UrlParts& out) {
  std::string_view host;
  std::string_view port_text;
  if (!host_port.empty() && host_port.front() == '[') {
    auto close = host_port.find(']');
    if (close == std::string_view::npos) return false;
    host = host_port.substr(0, close + 1);
    std::string_view after = host_port.substr(close + 1);
    if (!after.empty() && after.front() != ':') return false;
    if (!after.empty()) port_text = after.substr(1);
    std::string inner(host.substr(1, host.size() - 2));
    in6_addr addr{};
    if (inet_pton(AF_INET6, inner.c_str(), &addr) != 1) return false;
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &addr, text, sizeof text);
    out.host = "[" + std::string(text) + "]";
  } else {
    auto colon = host_port.find(':');
    host = host_port.substr(0, colon);
    if (colon != std::string_view::npos) port_text = host_port.substr(colon + 1);
    if (host.empty()) {
      if (special && !file) return false;
    } else if (!special) {
      // An opaque host stays as written: no case folding, no decoding; only
      // the characters no host may hold refuse it.
      for (char c : host) {
        if (c == '\0' || c == ' ' || c == '<' || c == '>' || c == '[' || c == '\\' || c == ']' || c == '^' ||
            c == '|')
          return false;
      }
      out.host = percent_encode(host, in_c0_control_set);
    } else {
      auto decoded = percent_decode(host);
      if (!decoded) return false;
      std::string h;
      for (char c : *decoded) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
            c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|' || u == 0x7F)
          return false;
        h += lower(c);
      }
      if (special && ends_in_number(h)) {
        auto v4 = parse_ipv4(h);
        if (!v4) return false;
        h = std::to_string(*v4 >> 24) + "." + std::to_string((*v4 >> 16) & 255) + "." +
            std::to_string((*v4 >> 8) & 255) + "." + std::to_string(*v4 & 255);
      }
      // A file URL names this computer with an empty host.
      if (!(file && h == "localhost")) out.host = h;
    }
  }
  if (!port_text.empty()) {
    if (file) return false;
    std::uint32_t port = 0;
    for (char c : port_text) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      if (port > 65535) return false;
    }
    if (port != default_port(out.scheme)) out.port = static_cast<std::uint16_t>(port);
  }
  return true;
}

std::optional<UrlParts> parse(std::string_view input) {
  // Leading and trailing C0 controls and spaces go, and so do tabs and newlines anywhere.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string cleaned;
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  std::string_view text = cleaned;
  if (text.empty() || !is_alpha(text[0])) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size() && (is_alpha(text[i]) || std::isdigit(static_cast<unsigned char>(text[i])) ||
                             text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  if (i >= text.size() || text[i] != ':') return std::nullopt;
  UrlParts out;
  out.scheme = ascii_lower(text.substr(0, i));
  std::string_view rest = text.substr(i + 1);
  const bool special = is_special(out.scheme);
  const bool file = out.scheme == "file";
  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };

  bool has_authority = false;
  if (file) {
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
      rest.remove_prefix(2);
      has_authority = true;
    }
  } else if (special) {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
    has_authority = true;
  }

  if (has_authority) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
      if (file) return std::nullopt;
      std::string_view userinfo = authority.substr(0, at);
      auto colon = userinfo.find(':');
      out.username = percent_encode(userinfo.substr(0, colon), in_userinfo_set);
      if (colon != std::string_view::npos) out.password = percent_encode(userinfo.substr(colon + 1), in_userinfo_set);
      authority = authority.substr(at + 1);
      if (authority.empty()) return std::nullopt;
    }
    if (!parse_host(authority, special, file, out)) return std::nullopt;
    if (!out.host && !file && !special) out.host = std::string();
  }

  std::size_t path_end = 0;
  while (path_end < rest.size() && rest[path_end] != '?' && rest[path_end] != '#') ++path_end;
  std::string_view raw_path = rest.substr(0, path_end);
  rest.remove_prefix(path_end);
  if (special || (!raw_path.empty() && raw_path.front() == '/')) {
    out.path = serialize_path(raw_path, special);
  } else if (has_authority) {
    out.path = "";
  } else {
    out.opaque_path = true;
    out.path = percent_encode(raw_path, in_c0_control_set);
  }
  if (!rest.empty() && rest.front() == '?') {
    rest.remove_prefix(1);
    std::string_view query = rest.substr(0, rest.find('#'));
    out.query = percent_encode(query, [special](unsigned char c) { return in_query_set(c, special); });
    rest.remove_prefix(query.size());
  }
  if (!rest.empty() && rest.front() == '#') {
    rest.remove_prefix(1);
    out.fragment = percent_encode(rest, in_fragment_set);
  }
  return out;
}

}  // namespace

std::string UrlParts::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  } else if (scheme == "file") {
    out += "//";
  }
  out += path;
  if (query) out += "?" + *query;
  return out;
}

std::optional<UrlParts> parse_url(std::string_view url) { return parse(url); }

std::optional<std::string> url_host(std::string_view url) {
  auto p = parse(url);
  if (!p || !p->host || p->host->empty()) return std::nullopt;
  return p->host;
}

std::optional<std::string> url_scheme(std::string_view url) {
  auto p = parse(url);
  if (!p) return std::nullopt;
  return p->scheme;
}

bool is_loopback_address(std::string_view url) {
  auto host = url_host(trim_white_space(url));
  if (!host || host->empty()) return false;
  std::string h = *host;
  while (!h.empty() && h.front() == '[') h.erase(h.begin());
  while (!h.empty() && h.back() == ']') h.pop_back();
  std::string folded;
  for (char c : h) folded += lower(c);
  if (folded == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    bool is_one = true;
    for (int k = 0; k < 16; ++k) is_one = is_one && v6.s6_addr[k] == loopback[k];
    if (is_one) return true;
    bool mapped = true;
    for (int k = 0; k < 10; ++k) mapped = mapped && v6.s6_addr[k] == 0;
    mapped = mapped && v6.s6_addr[10] == 0xFF && v6.s6_addr[11] == 0xFF;
    return mapped && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace zelt
