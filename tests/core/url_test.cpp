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

}  // namespace
}  // namespace zelt
