#pragma once
// A fake GitLab REST server over HTTPS on 127.0.0.1, trusted through the test
// certificate authority. Each test scripts its answers by method and raw
// request target ("/api/v4/user", "/api/v4/projects?per_page=100"); anything
// not scripted answers 404. Every request is recorded.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/config.h"
#include "support/http_server.h"

namespace httplib {
class SSLServer;
}

namespace zelt::testing {

class FakeGitlab {
 public:
  static constexpr const char* kUser = "/api/v4/user";
  static constexpr const char* kTokenSelf = "/api/v4/personal_access_tokens/self";

  FakeGitlab();
  ~FakeGitlab();
  FakeGitlab(const FakeGitlab&) = delete;
  FakeGitlab& operator=(const FakeGitlab&) = delete;

  // "https://127.0.0.1:PORT": the server base.
  std::string base() const;
  // "127.0.0.1:PORT": the server as sentences name it.
  std::string short_name() const;
  // The hosts setting with this server as the public GitLab, trusting the test authority.
  HostsConfig hosts() const;
  AppConfig config() const;

  // From now on, requests with this method and raw target get this answer.
  void answer(const std::string& method, const std::string& target, TestHttpAnswer answer);
  // ... or whatever the handler makes of each.
  void handle(const std::string& method, const std::string& target,
              std::function<TestHttpAnswer(const RecordedRequest&)> handler);
  // ... or a closed connection after the status line: no answer at all.
  void hang_up(const std::string& method, const std::string& target);

  // The user lookup names `username` and the token tells these scopes.
  void accept_token(const std::string& username, const std::vector<std::string>& scopes);

  std::vector<RecordedRequest> requests() const;

 private:
  struct Route {
    std::function<TestHttpAnswer(const RecordedRequest&)> handler;  // none: hang up
  };

  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Route> routes_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace zelt::testing
