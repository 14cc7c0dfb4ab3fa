#pragma once
// A fake GitHub over HTTPS on 127.0.0.1: its web address and API on one test
// server, which records every request. It serves the OAuth token endpoint and,
// on demand, a repository's team: the signed-in user, the repository, the
// user's permission and the collaborator pages; the device-flow sign-in and
// the making of repositories (served as git by a GithubGitOrigin); tests add
// other routes through server().
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

#include "core/config.h"
#include "support/http_server.h"

namespace zelt::testing {

class FakeGithub {
 public:
  static constexpr const char* kTokenPath = "/login/oauth/access_token";
  static constexpr const char* kDeviceCodePath = "/login/device/code";
  static constexpr const char* kDeviceCode = "device-code-1";
  static constexpr const char* kUserCode = "WDJB-MJHT";

  // What one poll of the device grant answers.
  enum class DeviceGrant { Pending, SlowDown, Expired, Denied, Ok };

  FakeGithub();

  // The hosts setting pointing at this GitHub ("https://127.0.0.1:PORT/" as the
  // web address), trusting the test authority.
  HostsConfig hosts() const;
  // An app configuration with those hosts.
  AppConfig config() const;
  // "https://127.0.0.1:PORT/" + path (no leading "/").
  std::string web(const std::string& path) const;

  // What the token endpoint answers from now on (at first a renewed token).
  void answer_token(TestHttpAnswer answer);
  int token_hits() const { return server_.hits(kTokenPath); }
  std::vector<RecordedRequest> token_requests() const;

  // "/user" names this login (null: an answer without "login").
  void sign_in_as(const Json& login);
  // "/repos/{owner}/{repo}" opens, private or public.
  void serve_repository(const std::string& owner, const std::string& repo, bool is_private = true);
  // ".../collaborators/{login}/permission" answers this role name.
  void grant(const std::string& owner, const std::string& repo, const std::string& login,
             const std::string& role_name);
  // ".../collaborators?per_page=N&page=P" answers these entries, N a page.
  void serve_collaborators(const std::string& owner, const std::string& repo, std::vector<Json> people);
  // A whole team at once: the user, the repository, the user's role and the
  // collaborators (the user among them when `role_name` is not empty).
  void serve_team(const std::string& owner, const std::string& repo, const std::string& login,
                  const std::string& role_name, std::vector<Json> others);
  // `count` collaborators "person-0001", ... with the role "write".
  static std::vector<Json> generated_collaborators(int count);
  // A collaborator entry as GitHub lists it.
  static Json collaborator(const std::string& login, const std::string& name, const std::string& role_name);

  // "/login/device/code" hands out kDeviceCode and kUserCode (5 s apart, 900
  // s long), and the token endpoint answers the device grant's polls with
  // these steps, one a poll, the last one from then on; Ok hands out `token`.
  // Refresh grants keep the answer of answer_token.
  void script_device_grant(std::vector<DeviceGrant> steps, std::string token = "gho_device");

  // POST "/user/repos" makes the private repository "{login}/{name}.git" (the
  // login of sign_in_as) as a bare repository under `root`, whose clone_url is
  // on `origin`; "/repos/{login}/{name}" then finds it. A name made before
  // answers 422 as GitHub does.
  void make_repositories_in(std::filesystem::path root, std::string origin);

  // GitHub's rate-limit answers: 403 with "x-ratelimit-remaining: 0", and 429.
  static TestHttpAnswer rate_limited();
  static TestHttpAnswer too_many_requests();

  // Records the request and answers it as this server would, for a listener
  // that passes GitHub's routes on.
  std::optional<TestHttpAnswer> respond(const RecordedRequest& request) { return server_.respond(request); }
  // Every request so far (passed-on ones included), and those to one path.
  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  std::vector<RecordedRequest> requests_to(const std::string& path) const;

  TestHttpServer& server() { return server_; }

 private:
  struct Script;
  TestHttpServer server_;
  std::shared_ptr<Script> script_;
};

}  // namespace zelt::testing
