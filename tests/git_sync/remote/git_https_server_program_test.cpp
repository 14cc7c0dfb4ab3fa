/*
 * Starts the HTTPS git server through its command-line options and uses it as a git client would.
 * Each test fills a bare repository through a seed clone, starts the program, and reads the
 * server's address from the first line it prints. A local repository then pulls over HTTPS,
 * trusting the authority file the program wrote, and its head must equal the seed's. The seed has
 * to be pushed before the pull, as there would be no commit to compare otherwise.
 */
#include <gtest/gtest.h>

#include "git_sync/remote/https_fixture.h"
#include "support/server_program.h"

namespace zelt {
namespace {

using testing::error_of;
using testing::ServerProgram;

TEST(GitHttpsServerProgram, ServesTheBareRepositoriesOfAFolderToTheTokenWithTheCaItWrote) {
  testing::TempDir tmp;
  const auto bare = testing::make_bare_repository(tmp / "served", "team/space.git");
  testing::GitClone seed(bare.string(), tmp / "seed");
  seed.commit({{"manifest.json", "{}"}});
  seed.push();
  const auto ca = tmp / "ca.pem";
  // Port 0 lets the system pick a free port, so the tests can run side by side; the real port is
  // known only from the printed address.
  ServerProgram server({"--root", (tmp / "served").string(), "--port", "0", "--token", "tok", "--ca", ca.string()});
  ASSERT_TRUE(server.first_line().starts_with("https://127.0.0.1:")) << server.first_line();
  ASSERT_TRUE(std::filesystem::exists(ca));
  const git_sync::GitNetwork network{ca, {std::chrono::seconds(10), std::chrono::seconds(20)}};

  const testing::LocalRepository local(tmp / "sync", server.first_line() + "/team/space.git");
  EXPECT_EQ(local.pull(std::string("tok"), network).merged, "fast-forward");
  EXPECT_EQ(local.head(), seed.head());
  // The same server and authority file with another token fail, so the pull above went through
  // because of the token.
  EXPECT_EQ(error_of([&] { local.fetch(std::string("wrong"), network); }),
            "The repository rejected the stored sign-in.");

  // The repository name is wrong but the token is right, which must give a different sentence from
  // a refused sign-in.
  const testing::LocalRepository missing(tmp / "sync2", server.first_line() + "/team/none.git");
  EXPECT_TRUE(error_of([&] { missing.fetch(std::string("tok"), network); }).starts_with("No access to the repository"));
}

TEST(GitHttpsServerProgram, ServesOnIpv6WithACertificateThatNamesTheAddressAsAnIpEntryOnly) {
  testing::TempDir tmp;
  const auto bare = testing::make_bare_repository(tmp / "served", "space.git");
  testing::GitClone seed(bare.string(), tmp / "seed");
  seed.commit({{"manifest.json", "{}"}});
  seed.push();
  const auto ca = tmp / "ca.pem";
  ServerProgram server({"--root", (tmp / "served").string(), "--address", "::1", "--ip-only-certificate", "--token",
                        "tok", "--ca", ca.string()});
  // An IPv6 address stands in square brackets in a URL, which keeps its colons apart from the one
  // before the port.
  ASSERT_TRUE(server.first_line().starts_with("https://[::1]:")) << server.first_line();
  const git_sync::GitNetwork network{ca, {std::chrono::seconds(10), std::chrono::seconds(20)}};
  const testing::LocalRepository local(tmp / "sync", server.first_line() + "/space.git");
  // The certificate has no DNS entry to fall back on, so this pull succeeds only if the address is
  // matched against the IP entry.
  EXPECT_EQ(local.pull(std::string("tok"), network).merged, "fast-forward");
  EXPECT_EQ(local.head(), seed.head());
}

}  // namespace
}  // namespace zelt
