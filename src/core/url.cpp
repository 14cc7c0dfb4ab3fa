#include "core/url.h"

#include <arpa/inet.h>

#include <cstdint>
#include <vector>

namespace zelt {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

struct Parsed {
  std::string scheme;
  std::optional<std::string> host;
};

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
    if (is_digit(c)) d = c - '0';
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
    for (char c : last) all_digits = all_digits && is_digit(c);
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

std::optional<Parsed> parse(std::string_view input) {
  input = trim(input);
  if (input.empty() || !is_alpha(input[0])) return std::nullopt;
  std::size_t i = 0;
  while (i < input.size() && (is_alpha(input[i]) || is_digit(input[i]) || input[i] == '+' || input[i] == '-' ||
                              input[i] == '.'))
    ++i;
  if (i >= input.size() || input[i] != ':') return std::nullopt;
  Parsed out;
  for (char c : input.substr(0, i)) out.scheme += lower(c);
  std::string_view rest = input.substr(i + 1);
  const bool special = is_special(out.scheme);
  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
  if (special) {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
  } else {
    return out;  // no authority, so no host
  }
  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  std::string_view authority = rest.substr(0, end);
  auto at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host_port = authority;
  std::string_view host;
  if (!host_port.empty() && host_port.front() == '[') {
    auto close = host_port.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = host_port.substr(0, close + 1);
    std::string_view after = host_port.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    std::string inner(host.substr(1, host.size() - 2));
    in6_addr addr{};
    if (inet_pton(AF_INET6, inner.c_str(), &addr) != 1) return std::nullopt;
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &addr, text, sizeof text);
    out.host = "[" + std::string(text) + "]";
    return out;
  }
  auto colon = host_port.find(':');
  host = host_port.substr(0, colon);
  if (colon != std::string_view::npos) {
    for (char c : host_port.substr(colon + 1))
      if (!is_digit(c)) return std::nullopt;
  }
  if (host.empty()) {
    if (special && out.scheme != "file") return std::nullopt;
    return out;
  }
  auto decoded = percent_decode(host);
  if (!decoded) return std::nullopt;
  std::string h;
  for (char c : *decoded) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
        c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|' || u == 0x7F)
      return std::nullopt;
    h += lower(c);
  }
  if (special && ends_in_number(h)) {
    auto v4 = parse_ipv4(h);
    if (!v4) return std::nullopt;
    out.host = std::to_string(*v4 >> 24) + "." + std::to_string((*v4 >> 16) & 255) + "." +
               std::to_string((*v4 >> 8) & 255) + "." + std::to_string(*v4 & 255);
    return out;
  }
  out.host = h;
  return out;
}

}  // namespace

std::optional<std::string> url_host(std::string_view url) {
  auto p = parse(url);
  if (!p) return std::nullopt;
  return p->host;
}

std::optional<std::string> url_scheme(std::string_view url) {
  auto p = parse(url);
  if (!p) return std::nullopt;
  return p->scheme;
}

bool is_loopback_address(std::string_view url) {
  auto host = url_host(url);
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
