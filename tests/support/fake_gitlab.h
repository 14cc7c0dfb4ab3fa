#pragma once
// A fake GitLab REST server over HTTPS on 127.0.0.1, trusted through the test
// certificate authority. Each test scripts its answers by method and raw
// request target ("/api/v4/user", "/api/v4/projects?per_page=100"); anything
// not scripted answers 404. Every request is recorded. It can also serve a
// project's team: the project, a user's membership and the member pages.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/json.h"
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

  // How the member pages announce the next one in "x-next-page".
  enum class NextPage {
    AsGitlab,  // the next page's number, and an empty value on the last page
    Always,    // a next page's number on every page, the last one too
  };
  // "/api/v4/projects/{encoded path}" opens.
  void serve_project(const std::string& project_path);
  // ".../members/all/{user_id}" answers this access level (null: without one);
  // none: 404, the user is no member.
  void serve_membership(const std::string& project_path, int user_id, std::optional<Json> access_level);
  // ".../members/all?per_page=100&page=P" for P = 1 up to the last page and
  // one more (empty).
  void serve_members(const std::string& project_path, const std::vector<Json>& people,
                     NextPage next = NextPage::AsGitlab);
  // A whole team at once: the user lookup (id 7, `username`), the project, the
  // user's access level and the member pages (the user among them when listed).
  void serve_team(const std::string& project_path, const std::string& username, std::optional<int> access_level,
                  std::vector<Json> others, NextPage next = NextPage::AsGitlab);
  // `count` members "person-0001", ... with access level 30.
  static std::vector<Json> generated_members(int count);
  // A member entry as GitLab lists it.
  static Json member(const std::string& username, const std::string& name, const Json& access_level);
  // The raw target of a project's route: "/api/v4/projects/" and the path
  // with its "/" as "%2F".
  static std::string project_target(const std::string& project_path);

  std::vector<RecordedRequest> requests() const;

  // Records the request and answers it as this server would; none: hang up.
  // For a listener of another server that passes GitLab's routes on.
  std::optional<TestHttpAnswer> respond(const RecordedRequest& request);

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
