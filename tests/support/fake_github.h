#pragma once
// A fake GitHub over HTTPS on 127.0.0.1: its web address and API on one test
// server, which records every request. It serves the OAuth token endpoint and,
// on demand, a repository's team: the signed-in user, the repository, the
// user's permission and the collaborator pages; tests add other routes through
// server().
#include <string>
#include <vector>

#include "core/json.h"

#include "core/config.h"
#include "support/http_server.h"

namespace zelt::testing {

class FakeGithub {
 public:
  static constexpr const char* kTokenPath = "/login/oauth/access_token";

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
  // "/repos/{owner}/{repo}" opens.
  void serve_repository(const std::string& owner, const std::string& repo);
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

  TestHttpServer& server() { return server_; }

 private:
  TestHttpServer server_;
};

}  // namespace zelt::testing
