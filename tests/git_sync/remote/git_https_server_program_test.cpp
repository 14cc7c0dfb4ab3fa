#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "git_sync/remote/https_fixture.h"

namespace zelt {
namespace {

using testing::error_of;

// The program started with its options; its first line read; stopped at the end.
class ServerProgram {
 public:
  explicit ServerProgram(std::vector<std::string> args) {
    args.insert(args.begin(), GIT_HTTPS_SERVER_PATH);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') first_line_ += c;
  }
  ~ServerProgram() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(out_);
  }
  const std::string& first_line() const { return first_line_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string first_line_;
};

TEST(GitHttpsServerProgram, ServesTheBareRepositoriesOfAFolderToTheTokenWithTheCaItWrote) {
  testing::TempDir tmp;
  const auto bare = testing::make_bare_repository(tmp / "served", "team/space.git");
  testing::GitClone seed(bare.string(), tmp / "seed");
  seed.commit({{"manifest.json", "{}"}});
  seed.push();
  const auto ca = tmp / "ca.pem";
  ServerProgram server({"--root", (tmp / "served").string(), "--port", "0", "--token", "tok", "--ca", ca.string()});
  ASSERT_TRUE(server.first_line().starts_with("https://127.0.0.1:")) << server.first_line();
  ASSERT_TRUE(std::filesystem::exists(ca));
  const git_sync::GitNetwork network{ca, {std::chrono::seconds(10), std::chrono::seconds(20)}};

  const testing::LocalRepository local(tmp / "sync", server.first_line() + "/team/space.git");
  EXPECT_EQ(local.pull(std::string("tok"), network).merged, "fast-forward");
  EXPECT_EQ(local.head(), seed.head());
  EXPECT_EQ(error_of([&] { local.fetch(std::string("wrong"), network); }),
            "The repository rejected the stored sign-in.");

  const testing::LocalRepository missing(tmp / "sync2", server.first_line() + "/team/none.git");
  EXPECT_TRUE(error_of([&] { missing.fetch(std::string("tok"), network); }).starts_with("No access to the repository"));
}

}  // namespace
}  // namespace zelt
