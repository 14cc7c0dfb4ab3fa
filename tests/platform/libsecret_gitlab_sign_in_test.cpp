// A GitLab sign-in kept in a real Secret Service and read back by the account
// state. Runs only inside scripts/test.sh, which starts a keychain of its own
// (see libsecret_store_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "command_table/calls.h"
#include "platform/libsecret_store.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/fake_gitlab.h"
#include "support/test_core.h"

namespace zelt::platform {
namespace {

TEST(KeychainGitlabSignInTest, ASignInIsKeptAndReadBack) {
  if (!std::getenv("ZELT_TEST_KEYRING"))
    GTEST_SKIP() << "runs inside scripts/test.sh, which starts a keychain of its own";
  testing::FakeGitlab gitlab;
  gitlab.accept_token("ada", {"read_user", "write_repository"});
  testing::TempDir dir;
  CoreDeps deps;
  deps.paths = std::make_shared<FixedAppPaths>(dir.path());
  deps.config = gitlab.config();
  std::random_device rd;
  // An identifier of this test alone: its entry is apart from every other's.
  deps.config.identifier = "dev.zelt.test.gitlab." + std::to_string(rd()) + std::to_string(rd());
  Core core(with_linux_seams(std::move(deps)));

  const std::string args = dump_compact(Json{{"args", {{"host", gitlab.base() + "/"}, {"token", " glpat-real\n"}}}});
  Answer signed_in = call_text(core, "git_sync_gitlab_sign_in", args);
  ASSERT_TRUE(signed_in.ok) << signed_in.value;
  const std::string account_args = dump_compact(Json{{"args", {{"host", gitlab.base()}}}});
  Answer account = call_text(core, "git_sync_gitlab_account", account_args);
  ASSERT_TRUE(account.ok) << account.value;
  EXPECT_EQ(account.value, Json({{"host", gitlab.base()}, {"username", "ada"}, {"state", "ok"}}));

  LibsecretStore store;
  const SecretEntry entry{core.config().identifier + ".sync", "token:gitlab:" + gitlab.base() + "/"};
  EXPECT_EQ(store.read(entry).secret, "glpat-real");
  store.remove(entry);
  EXPECT_EQ(store.read(entry).secret, std::nullopt);
}

}  // namespace
}  // namespace zelt::platform
