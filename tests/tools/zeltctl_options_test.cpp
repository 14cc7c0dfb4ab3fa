/*
 * Checks how parse_options turns a command line into the data directory, the host settings and the
 * index of the first word left over. Both tests go through the parse helper and look only at the
 * returned Options, so no process or server is started. One test covers accepted values and the
 * defaults, the other the refusals.
 */
#include "zeltctl/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelt::ctl {
namespace {

Options parse(std::vector<const char*> args) {
  // Index 0 belongs to the program name, so `rest` counts it as well.
  args.insert(args.begin(), "zeltctl");
  return parse_options(static_cast<int>(args.size()), args.data());
}

TEST(ZeltctlOptionsTest, TheHostsSettingComesFromItsOptions) {
  Options o = parse({"--data-dir", "/tmp/d", "--github-web", "https://127.0.0.1:4431/", "--github-api",
                     "https://127.0.0.1:4431", "--gitlab", "https://127.0.0.2:4432", "--ca-file", "/tmp/ca.pem",
                     "call", "x"});
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.data_dir, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(o.config.hosts.github_web, "https://127.0.0.1:4431/");
  EXPECT_EQ(o.config.hosts.github_api, "https://127.0.0.1:4431");
  EXPECT_EQ(o.config.hosts.gitlab, "https://127.0.0.2:4432");
  EXPECT_EQ(o.config.hosts.ca_file, std::filesystem::path("/tmp/ca.pem"));
  // Five options with their values fill indexes 1 to 10, which puts "call" at 11.
  EXPECT_EQ(o.rest, 11);

  // Without them, the production hosts.
  Options plain = parse({"call", "x"});
  EXPECT_EQ(plain.rest, 1);
  EXPECT_EQ(plain.config.hosts.github_web, "https://github.com/");
  EXPECT_EQ(plain.config.hosts.github_api, "https://api.github.com");
  EXPECT_EQ(plain.config.hosts.gitlab, "https://gitlab.com");
  EXPECT_TRUE(plain.config.hosts.ca_file.empty());
}

TEST(ZeltctlOptionsTest, AnAddressMustBeHttps) {
  for (const char* name : {"--github-web", "--github-api", "--gitlab"}) {
    // The last value has the right scheme but no host, and is refused like the others.
    for (const char* value : {"http://127.0.0.1:4431/", "127.0.0.1", "https://"}) {
      Options o = parse({name, value});
      // An ASSERT, because the next line dereferences the error.
      ASSERT_TRUE(o.error) << name << " " << value;
      EXPECT_EQ(*o.error, std::string(name) + " needs an https address");
    }
  }
}

}  // namespace
}  // namespace zelt::ctl
