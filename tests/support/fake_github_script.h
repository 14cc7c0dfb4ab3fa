#pragma once
// What the fake GitHub's token endpoint and repository maker answer, shared
// with their route handlers (which may outlive a test's last call into the
// fake while the server stops).
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_github.h"

namespace zelt::testing {

struct FakeGithub::Script {
  void answer_refresh(TestHttpAnswer answer);
  void script_device_grant(std::vector<DeviceGrant> steps, std::string token);
  void sign_in_as(std::string login);
  // The token endpoint: the next device-grant step, or the refresh answer.
  TestHttpAnswer token(const RecordedRequest& request);
  // POST "/user/repos", making the repository on `server`.
  TestHttpAnswer make_repository(TestHttpServer& server, const RecordedRequest& request);
  void make_repositories_in(std::filesystem::path root, std::string origin);

  std::mutex mutex;
  TestHttpAnswer refresh;
  std::vector<DeviceGrant> steps;
  std::size_t polls = 0;
  std::string device_token;
  std::string login;
  std::filesystem::path root;
  std::string origin;
};

}  // namespace zelt::testing
