#pragma once
// A bare repository served over HTTPS by git's own backend, with a token, and
// this computer's repository pointed at its https address.
#include <gtest/gtest.h>

#include <memory>

#include "git_sync/remote/git_network.h"
#include "git_sync/repository_fixture.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"

namespace zelt::testing {

inline constexpr const char* kGitToken = "tok-3f9a-secret";

// Short limits, so a test of a silent server ends soon; long enough for a
// loaded machine to answer every other test.
inline git_sync::GitNetwork test_git_network(std::chrono::milliseconds idle = std::chrono::seconds(20)) {
  return git_sync::GitNetwork{test_certificates().ca_file, {std::chrono::seconds(10), idle}};
}

struct HttpsRepositories {
  HttpsRepositories()
      : origin(make_bare_repository(tmp / "served", "team/space.git")),
        server(GitHttpsServer::Options{.root = tmp / "served", .token = kGitToken}) {
    GitClone seed(origin.string(), tmp / "seed");
    seed.commit({{"manifest.json", "{}"}, {"records/kb_nodes/A.json", "{\"id\":\"A\"}"}},
                "Zelt sync from Other laptop: first");
    seed.push();
    local = std::make_unique<LocalRepository>(tmp / "sync", server.url("team/space.git"));
  }

  std::optional<git_oid> fetch(const std::optional<std::string>& token = std::string(kGitToken)) {
    return local->fetch(token, network);
  }

  TempDir tmp;
  std::filesystem::path origin;
  GitHttpsServer server;
  git_sync::GitNetwork network = test_git_network();
  std::unique_ptr<LocalRepository> local;
};

// The display text of the AppError the call throws; "" when it throws none.
template <class F>
std::string error_of(F&& call) {
  try {
    call();
  } catch (const AppError& e) {
    return e.display();
  }
  return "";
}

}  // namespace zelt::testing
