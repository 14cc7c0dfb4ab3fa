#include <gtest/gtest.h>

#include "core/redact.h"

namespace zelt {
namespace {

TEST(RedactSecretsTest, LoginsOfAddressesAndTokenLikeWordsGo) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"push to https://user:ghp_abc@github.com/team/space.git failed",
       "push to https://github.com/team/space.git failed"},
      {"https://oauth2:secret@gitlab.example.com:8443/a", "https://gitlab.example.com:8443/a"},
      {"http://a@b@host/x and https://plain.example.com/y", "http://host/x and https://plain.example.com/y"},
      {"token ghp_16C7e42F292c6912E7710c838347Ae178B4a rejected", "token [redacted] rejected"},
      {"gho_x ghu_y ghs_z ghr_w github_pat_11A_b", "[redacted] [redacted] [redacted] [redacted] [redacted]"},
      {"PRIVATE-TOKEN glpat-xxxxYYYY-zz1 refused", "PRIVATE-TOKEN [redacted] refused"},
      {"key=Zm9vYmFyYmF6cXV4MTIzNDU2Nzg5MGFiY2RlZmdoaWprbA==", "key=[redacted]"},
      {"sha 3f786850e387550fdab836ed7e6dc881de23001b3f786850e387", "sha [redacted]"},
      // Words, ids and paths are kept: their runs are short or have no digits.
      {"0b6f3c52-8d3e-4f7a-9c1e-2a5b7d9e0f13", "0b6f3c52-8d3e-4f7a-9c1e-2a5b7d9e0f13"},
      {"/home/engineer/.local/share/dev.zelt.desktop/sync", "/home/engineer/.local/share/dev.zelt.desktop/sync"},
      {"Authentication failed for the repository", "Authentication failed for the repository"},
      {"thighp_x aghp_y", "thighp_x aghp_y"},
      {"ghp_", "ghp_"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zelt
