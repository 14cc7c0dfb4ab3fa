// The fake GitHub's device-flow sign-in and repository making.
#include <fmt/format.h>

#include "core/json.h"
#include "support/fake_github.h"
#include "support/fake_github_script.h"
#include "support/git_command.h"

namespace zelt::testing {

namespace {

// No step sets a status, so a client can tell waiting, refusal and success apart only by the body.
// SlowDown asks for an interval of 10, up from the 5 that the device code answer gives.
TestHttpAnswer device_answer(FakeGithub::DeviceGrant step, const std::string& token) {
  using Grant = FakeGithub::DeviceGrant;
  switch (step) {
    case Grant::Pending:
      return {.body = R"({"error":"authorization_pending","error_description":"The authorization request is still pending."})"};
    case Grant::SlowDown:
      return {.body = R"({"error":"slow_down","error_description":"Too many requests.","interval":10})"};
    case Grant::Expired:
      return {.body = R"({"error":"expired_token","error_description":"The device code has expired."})"};
    case Grant::Denied:
      return {.body = R"({"error":"access_denied","error_description":"The user cancelled."})"};
    case Grant::Ok:
      break;
  }
  return {.body = dump_compact(Json{{"access_token", token}, {"token_type", "bearer"}, {"scope", "repo"}})};
}

}  // namespace

void FakeGithub::Script::answer_refresh(TestHttpAnswer answer) {
  std::lock_guard lock(mutex);
  refresh = std::move(answer);
}

void FakeGithub::Script::script_device_grant(std::vector<DeviceGrant> new_steps, std::string token) {
  std::lock_guard lock(mutex);
  steps = std::move(new_steps);
  // A new script starts at its first step, however many polls the previous one has answered.
  polls = 0;
  device_token = std::move(token);
}

void FakeGithub::Script::sign_in_as(std::string new_login) {
  std::lock_guard lock(mutex);
  login = std::move(new_login);
}

TestHttpAnswer FakeGithub::Script::token(const RecordedRequest& request) {
  std::lock_guard lock(mutex);
  const bool device_grant =
      request.body.find("grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code") != std::string::npos;
  // The check for empty steps also guards the index below, where `steps.size() - 1` would wrap
  // around.
  if (!device_grant || steps.empty()) return refresh;
  // The index stops at the last step while `polls` keeps counting. With {Pending, Ok}, poll 0
  // gives Pending, poll 1 gives Ok, and poll 2 uses min(2, 1) and gives Ok again.
  const DeviceGrant step = steps[std::min(polls, steps.size() - 1)];
  ++polls;
  return device_answer(step, device_token);
}

void FakeGithub::Script::make_repositories_in(std::filesystem::path new_root, std::string new_origin) {
  std::lock_guard lock(mutex);
  root = std::move(new_root);
  origin = std::move(new_origin);
}

TestHttpAnswer FakeGithub::Script::make_repository(TestHttpServer& server, const RecordedRequest& request) {
  Json body;
  try {
    body = Json::parse(request.body);
  } catch (const std::exception&) {
    return {.status = 400, .body = R"({"message":"Problems parsing JSON"})"};
  }
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
    return {.status = 422, .body = R"({"message":"Repository creation failed."})"};
  const std::string name = body["name"].get<std::string>();
  // One lock covers the look for an existing folder and the making of it, so two requests for the
  // same name cannot both succeed. It also guards `login`, `root` and `origin`. With the login
  // "ada" and the name "notes", the repository is "ada/notes.git" under `root`.
  std::lock_guard lock(mutex);
  const std::string full_name = login + "/" + name;
  if (std::filesystem::exists(root / (full_name + ".git")))
    return {.status = 422,
            .body = R"({"message":"Repository creation failed.","errors":[{"resource":"Repository","code":"custom",)"
                    R"("field":"name","message":"name already exists on this account"}]})"};
  make_bare_repository(root, full_name + ".git");
  const Json made{{"name", name},
                  {"full_name", full_name},
                  {"private", true},
                  {"clone_url", fmt::format("{}/{}.git", origin, full_name)}};
  // The lookup route opens only after the bare repository is on disk, so a client that finds it
  // can use its clone_url.
  server.serve(fmt::format("/repos/{}", full_name), dump_compact(made));
  return {.status = 201, .body = dump_compact(made)};
}

void FakeGithub::script_device_grant(std::vector<DeviceGrant> steps, std::string token) {
  // The origin is copied in a scope of its own because the script's method below locks the same
  // mutex, which is not recursive. The address is fixed at this point: for the sign-in page to be
  // on the origin given to make_repositories_in, that call has to come first.
  std::string origin;
  {
    std::lock_guard lock(script_->mutex);
    origin = script_->origin.empty() ? server_.origin() : script_->origin;
  }
  server_.serve(kDeviceCodePath, dump_compact(Json{{"device_code", kDeviceCode},
                                                   {"user_code", kUserCode},
                                                   {"verification_uri", origin + "/login/device"},
                                                   {"expires_in", 900},
                                                   {"interval", 5}}));
  script_->script_device_grant(std::move(steps), std::move(token));
}

void FakeGithub::make_repositories_in(std::filesystem::path root, std::string origin) {
  script_->make_repositories_in(std::move(root), std::move(origin));
  // The handler needs `this` to open further routes on `server_`, so the FakeGithub must stay at
  // the same address while the server runs.
  server_.handle("/user/repos", [this, script = script_](const RecordedRequest& request) {
    return script->make_repository(server_, request);
  });
}

TestHttpAnswer FakeGithub::rate_limited() {
  // The header with 0 remaining is what sets this 403 apart from a plain refusal of access.
  return {.status = 403,
          .body = R"({"message":"API rate limit exceeded for user ID 4242."})",
          .headers = {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1900000000"}}};
}

TestHttpAnswer FakeGithub::too_many_requests() {
  // This form carries no rate-limit counters, only a wait in seconds, so it exercises a different
  // path in the client than the 403 does.
  return {.status = 429, .body = R"({"message":"API rate limit exceeded"})", .headers = {{"retry-after", "60"}}};
}

std::vector<RecordedRequest> FakeGithub::requests_to(const std::string& path) const {
  std::vector<RecordedRequest> out;
  for (auto& r : server_.requests())
    if (r.path == path) out.push_back(r);
  return out;
}

}  // namespace zelt::testing
