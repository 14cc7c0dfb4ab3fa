/*
 * Runs an HTTPS server on its own thread and answers each request from a table keyed by method and
 * raw target. One catch-all handler turns the library's request into a RecordedRequest and passes
 * it to respond(), which records it and looks up the route. The scripting methods all end in that
 * table, so a test may change answers while the server runs; a mutex guards the table and the
 * record. The team methods build matching project, membership and member-page routes on top.
 */
#include "support/fake_gitlab.h"

#include <httplib.h>

#include <chrono>
#include <cctype>

#include <fmt/format.h>
#include <stdexcept>

#include "core/json.h"
#include "support/test_certificates.h"

namespace zelt::testing {

FakeGitlab::FakeGitlab() {
  const TestCertificates& certs = test_certificates();
  server_ = std::make_unique<httplib::SSLServer>(certs.cert_file.c_str(), certs.key_file.c_str());
  if (!server_->is_valid()) throw std::runtime_error("the fake GitLab could not load its certificate");
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded{req.method, req.target, req.path, {}, req.body};
    for (const auto& [name, value] : req.headers) recorded.headers.emplace_back(name, value);
    const auto a = respond(recorded);
    if (!a) {
      // Announces a body and then closes the connection without sending it.
      res.set_content_provider(64, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) {
        return false;
      });
      return;
    }
    res.status = a->status;
    for (const auto& [name, value] : a->headers) res.set_header(name.c_str(), value);
    res.set_content(a->body, a->content_type.c_str());
  };
  // The library matches every path here, so that unscripted requests also reach respond() and are
  // recorded before they get their 404.
  server_->Get(R"(.*)", handler);
  server_->Post(R"(.*)", handler);
  server_->Put(R"(.*)", handler);
  server_->Patch(R"(.*)", handler);
  server_->Delete(R"(.*)", handler);
  // Binding comes before the thread starts, so `port_` is set once the constructor returns and a
  // failure can still be thrown with no thread to join.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the fake GitLab could not bind to 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

FakeGitlab::~FakeGitlab() {
  // A stop before the loop has started would be lost.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The handler uses this object's routes and mutex, so the loop has to be over and the thread
  // joined before the members are destroyed.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeGitlab::base() const { return "https://" + short_name(); }

std::string FakeGitlab::short_name() const { return "127.0.0.1:" + std::to_string(port_); }

HostsConfig FakeGitlab::hosts() const {
  HostsConfig hosts;
  hosts.gitlab = base();
  hosts.ca_file = test_certificates().ca_file;
  return hosts;
}

AppConfig FakeGitlab::config() const {
  AppConfig config;
  config.hosts = hosts();
  return config;
}

void FakeGitlab::answer(const std::string& method, const std::string& target, TestHttpAnswer answer) {
  handle(method, target, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void FakeGitlab::handle(const std::string& method, const std::string& target,
                        std::function<TestHttpAnswer(const RecordedRequest&)> handler) {
  std::lock_guard lock(mutex_);
  // A later call for the same method and target replaces the earlier route. The target is compared
  // as text, query included: a route for "?per_page=100&page=1" does not answer
  // "?page=1&per_page=100".
  routes_[{method, target}] = Route{std::move(handler)};
}

void FakeGitlab::hang_up(const std::string& method, const std::string& target) {
  std::lock_guard lock(mutex_);
  // A Route without a handler is still an entry in the table, which is how respond() tells a
  // hang-up from an unknown target.
  routes_[{method, target}] = Route{};
}

void FakeGitlab::accept_token(const std::string& username, const std::vector<std::string>& scopes) {
  answer("GET", kUser, TestHttpAnswer{.body = dump_compact(Json{{"id", 7}, {"username", username}})});
  answer("GET", kTokenSelf, TestHttpAnswer{.body = dump_compact(Json{{"id", 70}, {"scopes", scopes}})});
}

std::optional<TestHttpAnswer> FakeGitlab::respond(const RecordedRequest& request) {
  // The route is copied under the lock and its handler called after the lock is released. A
  // handler may therefore script other routes or read requests() without a deadlock, and a test
  // may replace the route while it runs.
  std::optional<Route> route;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    auto it = routes_.find({request.method, request.target});
    if (it != routes_.end()) route = it->second;
  }
  if (!route) return TestHttpAnswer{.status = 404, .body = R"({"message":"404 Not Found"})"};
  if (!route->handler) return std::nullopt;
  return route->handler(request);
}

std::vector<RecordedRequest> FakeGitlab::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string FakeGitlab::project_target(const std::string& project_path) {
  std::string out = "/api/v4/projects/";
  // The bytes are unsigned because std::isalnum is undefined for negative values, which non-ASCII
  // bytes could otherwise be. "group/my app" becomes "group%2Fmy%20app". The hex digits are upper
  // case, and since routes match as text, a client that sends "%2f" gets a 404.
  for (unsigned char c : project_path) {
    const bool kept = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    if (kept) out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

void FakeGitlab::serve_project(const std::string& project_path) {
  answer("GET", project_target(project_path),
         TestHttpAnswer{.body = dump_compact(Json{{"id", 99}, {"path_with_namespace", project_path}})});
}

void FakeGitlab::serve_membership(const std::string& project_path, int user_id, std::optional<Json> access_level) {
  const std::string target = fmt::format("{}/members/all/{}", project_target(project_path), user_id);
  // There are three cases: no value means no member and a 404, a JSON null means a member whose
  // answer lacks "access_level", and anything else is sent as given.
  if (!access_level) {
    answer("GET", target, TestHttpAnswer{.status = 404, .body = R"({"message":"404 Not found"})"});
    return;
  }
  Json body{{"id", user_id}, {"username", "someone"}};
  if (!access_level->is_null()) body["access_level"] = *access_level;
  answer("GET", target, TestHttpAnswer{.body = dump_compact(body)});
}

void FakeGitlab::serve_members(const std::string& project_path, const std::vector<Json>& people, NextPage next) {
  // Rounds up to whole pages of 100: 250 people give 349 / 100 = 3 pages, and the loop also
  // scripts an empty page 4. Page 3 holds the last 50 and announces "", or "4" with Always; page 4
  // then announces "5", which this call does not script. With no people, only an empty page 1 is
  // made.
  const std::size_t pages = (people.size() + 99) / 100;
  for (std::size_t page = 1; page <= pages + 1; ++page) {
    Json out = Json::array();
    for (std::size_t i = (page - 1) * 100; i < people.size() && i < page * 100; ++i) out.push_back(people[i]);
    const bool last = page >= pages;
    const std::string announced = next == NextPage::Always || !last ? std::to_string(page + 1) : "";
    answer("GET", fmt::format("{}/members/all?per_page=100&page={}", project_target(project_path), page),
           TestHttpAnswer{.body = dump_compact(out), .headers = {{"x-next-page", announced}}});
  }
}

void FakeGitlab::serve_team(const std::string& project_path, const std::string& username,
                            std::optional<int> access_level, std::vector<Json> others, NextPage next) {
  answer("GET", kUser, TestHttpAnswer{.body = dump_compact(Json{{"id", 7}, {"username", username}})});
  serve_project(project_path);
  // The id 7 has to match the one in the user lookup above, since a client takes it from there to
  // ask for the membership. Without an access level this route answers 404 and the user is not
  // added to the list.
  serve_membership(project_path, 7, access_level ? std::optional<Json>(*access_level) : std::nullopt);
  if (access_level) others.push_back(member(username, "", *access_level));
  serve_members(project_path, others, next);
}

std::vector<Json> FakeGitlab::generated_members(int count) {
  std::vector<Json> people;
  for (int i = 1; i <= count; ++i)
    people.push_back(member(fmt::format("person-{:04}", i), "Person " + std::to_string(i), 30));
  return people;
}

Json FakeGitlab::member(const std::string& username, const std::string& name, const Json& access_level) {
  // Every entry has the id 1000, so people in a list differ by username and not by id. An empty
  // name leaves the field out altogether.
  Json entry{{"id", 1000}, {"username", username}, {"access_level", access_level}};
  if (!name.empty()) entry["name"] = name;
  return entry;
}

}  // namespace zelt::testing
