#include <gtest/gtest.h>

#include "core/url.h"

namespace zelt {
namespace {

TEST(LoopbackTest, OnlyThisComputer) {
  struct Case {
    const char* url;
    bool loopback;
  };
  const Case cases[] = {
      {"http://localhost:8080/latest.json", true},
      {"http://LOCALHOST/x", true},
      {"  http://localhost/  ", true},
      {"\u00a0http://localhost/\u3000", true},  // white space in the Unicode sense around it
      {"\u2028\thttp://127.0.0.1:9/x\u00a0", true},
      {"foo://LOCALHOST/", true},
      {"ssh://127.0.0.1/repo", true},
      {"http://127.0.0.2/", true},
      {"http://[::1]:3000/", true},
      {"http://[::ffff:127.0.0.1]/", true},
      {"http://%6cocalhost/", true},
      {"http://2130706433/", true},  // 127.0.0.1 written as one number
      {"http://0x7f.1/", true},
      {"https://127.1/", true},
      {"http://10.0.0.1/", false},
      {"http://localhost.localdomain/", false},
      {"http://localhost.evil.example/", false},
      {"http://127.0.0.1@evil.example/", false},
      {"http://evil.example#@localhost/", false},
      {"http://evil.example\\@localhost/", false},
      {"http://[::2]/", false},
      {"http://[::ffff:10.0.0.1]/", false},
      {"localhost", false},
      {"localhost:8080", false},
      {"", false},
      {"http://", false},
      {"http://256.0.0.1/", false},
      {"mailto:someone@localhost", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_loopback_address(c.url), c.loopback) << c.url;
}


TEST(UrlTest, PartsAsTheUrlStandardReadsThem) {
  struct Case {
    const char* in;
    const char* href;  // nullptr: not a URL
    const char* path;
  };
  const Case cases[] = {
      {"  https://Example.COM/latest.json  ", "https://example.com/latest.json", "/latest.json"},
      {"https://example.com:443/a/./b/../latest.json?x=1#top", "https://example.com/a/latest.json?x=1", "/a/latest.json"},
      {"http://127.0.0.1:8080\\releases\\latest.json", "http://127.0.0.1:8080/releases/latest.json",
       "/releases/latest.json"},
      {"https://example.com", "https://example.com/", "/"},
      {"https://example.com/a b.json", "https://example.com/a%20b.json", "/a%20b.json"},
      {"https://example.com/x.json/..", "https://example.com/", "/"},
      {"https://example.com/%2e%2E/x", "https://example.com/x", "/x"},
      {"https://user:p@ss@example.com/x", "https://user:p%40ss@example.com/x", "/x"},
      {"http://127.0.0.1\\@evil.example/x.json", "http://127.0.0.1/@evil.example/x.json", "/@evil.example/x.json"},
      {"https://exa mple.com/x", nullptr, nullptr},
      {"https://example.com:99999/x", nullptr, nullptr},
      {"https:///x", "https://x/", "/"},
      {"https://", nullptr, nullptr},
      {"file:///home/u/repo", "file:///home/u/repo", "/home/u/repo"},
      {"mailto:a@b", "mailto:a@b", "a@b"},
      {"/home/u/repo", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto u = parse_url(c.in);
    if (!c.href) {
      EXPECT_FALSE(u) << c.in;
      continue;
    }
    ASSERT_TRUE(u) << c.in;
    EXPECT_EQ(u->href(), c.href) << c.in;
    EXPECT_EQ(u->path, c.path) << c.in;
  }
  EXPECT_EQ(url_host("file:///home/u/repo"), std::nullopt);
  EXPECT_EQ(url_host("https://git.example.com/team/space.git"), "git.example.com");
  EXPECT_EQ(url_host("C:\\Users\\me\\repo"), std::nullopt);
  EXPECT_FALSE(is_loopback_address("http://localhost:99999/"));
}

// The query and the fragment are told apart from their absence, so that a
// bare "?" or "#" is still seen.
TEST(UrlTest, QueryAndFragmentArePresentEvenWhenEmpty) {
  struct Case {
    const char* in;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
  };
  const Case cases[] = {
      {"http://h/v1", std::nullopt, std::nullopt},
      {"http://h/v1?", "", std::nullopt},
      {"http://h/v1#", std::nullopt, ""},
      {"http://h/v1?#", "", ""},
      {"http://h/v1?a=1#top", "a=1", "top"},
      {"http://h/v1#a?b", std::nullopt, "a?b"},
      {"http://h/v1#a b", std::nullopt, "a%20b"},
  };
  for (const auto& c : cases) {
    auto u = parse_url(c.in);
    ASSERT_TRUE(u) << c.in;
    EXPECT_EQ(u->query, c.query) << c.in;
    EXPECT_EQ(u->fragment, c.fragment) << c.in;
  }
  EXPECT_EQ(parse_url("http://h/v1?a#b")->href(), "http://h/v1?a");
}

// Hosts of schemes the URL standard does not know are opaque: kept as
// written, never folded to lower case nor decoded.
TEST(UrlTest, OpaqueHostsStayAsWritten) {
  struct Case {
    const char* in;
    const char* host;  // nullptr: no host (or not a URL)
  };
  const Case cases[] = {
      {"ssh://git@GitHub.com/team/space.git", "GitHub.com"},
      {"git://Example.org:9418/repo", "Example.org"},
      {"foo://a%41b/x", "a%41b"},
      {"foo://caf\xc3\xa9/x", "caf%C3%A9"},
      {"foo://a\x01" "b/x", "a%01b"},
      {"foo://a<b/x", nullptr},
      {"foo://a^b/x", nullptr},
      {"foo://a\\b/x", nullptr},
      {"HTTPS://GitHub.COM/x", "github.com"},  // a special scheme's host is folded
  };
  for (const auto& c : cases) {
    auto host = url_host(c.in);
    if (!c.host) {
      EXPECT_EQ(host, std::nullopt) << c.in;
      continue;
    }
    EXPECT_EQ(host, std::optional<std::string>(c.host)) << c.in;
  }
}

}  // namespace
}  // namespace zelt
