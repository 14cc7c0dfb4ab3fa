/*
 * Scripts the GitHub routes a test needs on one HTTPS test server. Fixed answers are stored as
 * ready JSON, while the token endpoint and the collaborator list work theirs out for each request.
 * State that changes between requests lives in the shared Script, which the token route holds on
 * to as well. Serving a whole team is built from the single-route methods, so the signed-in user,
 * the permission and the list agree.
 */
#include "support/fake_github.h"

#include <algorithm>

#include <fmt/format.h>

#include "support/fake_github_script.h"
#include "support/test_certificates.h"

namespace zelt::testing {

namespace {

// A number of the request's query ("page=3"); `fallback` when it is missing.
std::size_t query_number(const std::string& target, const std::string& name, std::size_t fallback) {
  const auto query = target.find('?');
  if (query == std::string::npos) return fallback;
  std::string_view rest = std::string_view(target).substr(query + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // The "=" keeps longer names with the same start from matching. In "?per_page=100&page=3", a
    // search for "page" passes over "per_page=100" because a pair must begin with the name, then
    // returns 3. The first match wins, and std::stoul throws when the value does not start with a
    // number.
    if (pair.starts_with(name + "=")) return std::stoul(std::string(pair.substr(name.size() + 1)));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return fallback;
}

}  // namespace

FakeGithub::FakeGithub() : server_(TestHttpServer::Options{.https = true}), script_(std::make_shared<Script>()) {
  answer_token(TestHttpAnswer{
      .body = R"({"access_token":"ghu_renewed","token_type":"bearer","expires_in":28800,)"
              R"("refresh_token":"ghr_renewed","refresh_token_expires_in":15897600})"});
  // The route captures its own shared_ptr to the script, not `this`, so the script lives as long
  // as the handler does.
  server_.handle(kTokenPath, [script = script_](const RecordedRequest& request) { return script->token(request); });
}

HostsConfig FakeGithub::hosts() const {
  HostsConfig hosts;
  hosts.github_web = server_.origin() + "/";
  hosts.github_api = server_.origin();
  hosts.ca_file = test_certificates().ca_file;
  return hosts;
}

AppConfig FakeGithub::config() const {
  AppConfig config;
  config.hosts = hosts();
  return config;
}

std::string FakeGithub::web(const std::string& path) const { return server_.origin() + "/" + path; }

void FakeGithub::answer_token(TestHttpAnswer answer) { script_->answer_refresh(std::move(answer)); }

std::vector<RecordedRequest> FakeGithub::token_requests() const {
  std::vector<RecordedRequest> out;
  for (auto& r : server_.requests())
    if (r.path == kTokenPath) out.push_back(r);
  return out;
}

}  // namespace zelt::testing

namespace zelt::testing {

void FakeGithub::sign_in_as(const Json& login) {
  // The script needs the login as the owner of repositories made later; anything but a string
  // leaves that owner empty, even though "/user" still shows a non-null value as given.
  script_->sign_in_as(login.is_string() ? login.get<std::string>() : "");
  Json user = Json::object();
  if (!login.is_null()) user["login"] = login;
  user["id"] = 4242;
  server_.serve("/user", dump_compact(user));
}

void FakeGithub::serve_repository(const std::string& owner, const std::string& repo, bool is_private) {
  server_.serve(fmt::format("/repos/{}/{}", owner, repo),
                dump_compact(Json{{"full_name", owner + "/" + repo}, {"private", is_private}}));
}

void FakeGithub::grant(const std::string& owner, const std::string& repo, const std::string& login,
                       const std::string& role_name) {
  // "permission" is "write" for every role, so a caller can tell roles apart only by "role_name".
  server_.serve(fmt::format("/repos/{}/{}/collaborators/{}/permission", owner, repo, login),
                dump_compact(Json{{"permission", "write"}, {"role_name", role_name}}));
}

void FakeGithub::serve_collaborators(const std::string& owner, const std::string& repo, std::vector<Json> people) {
  server_.handle(fmt::format("/repos/{}/{}/collaborators", owner, repo),
                 [people = std::move(people)](const RecordedRequest& request) {
                   // A missing per_page means 30, as on GitHub. Both numbers are raised to at
                   // least 1, since page 0 would make the unsigned `page - 1` wrap around. With 5
                   // people, per_page=2 and page=3, the loop starts at index 4 and gives one
                   // entry; a page past the end gives an empty array.
                   const std::size_t per_page = std::max<std::size_t>(query_number(request.target, "per_page", 30), 1);
                   const std::size_t page = std::max<std::size_t>(query_number(request.target, "page", 1), 1);
                   Json out = Json::array();
                   for (std::size_t i = (page - 1) * per_page; i < people.size() && i < page * per_page; ++i)
                     out.push_back(people[i]);
                   return TestHttpAnswer{.body = dump_compact(out)};
                 });
}

void FakeGithub::serve_team(const std::string& owner, const std::string& repo, const std::string& login,
                            const std::string& role_name, std::vector<Json> others) {
  sign_in_as(login);
  serve_repository(owner, repo);
  // An empty role means the user is no collaborator: the permission route answers 404 and the list
  // leaves the user out. Otherwise the user comes last in the list, after `others`, which may push
  // the entry onto a later page.
  if (role_name.empty()) {
    server_.serve(fmt::format("/repos/{}/{}/collaborators/{}/permission", owner, repo, login),
                  R"({"message":"Not Found"})", 404);
  } else {
    grant(owner, repo, login, role_name);
    others.push_back(collaborator(login, "", role_name));
  }
  serve_collaborators(owner, repo, std::move(others));
}

std::vector<Json> FakeGithub::generated_collaborators(int count) {
  std::vector<Json> people;
  for (int i = 1; i <= count; ++i) {
    // Only the login is padded: number 7 is "person-0007" with the name "Person 7". The padding
    // makes logins sort in number order up to 9999.
    const std::string login = fmt::format("person-{:04}", i);
    people.push_back(collaborator(login, "Person " + std::to_string(i), "write"));
  }
  return people;
}

Json FakeGithub::collaborator(const std::string& login, const std::string& name, const std::string& role_name) {
  Json entry{{"login", login}, {"role_name", role_name}};
  if (!name.empty()) entry["name"] = name;
  return entry;
}

}  // namespace zelt::testing
