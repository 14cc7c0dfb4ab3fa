/*
 * Finds the repository a space syncs through by asking GitHub for login/name, and creates it when
 * that request does not succeed. An existing repository is accepted only if GitHub marks it
 * private, and a new one is requested as private. Both branches end in a clone URL, and an empty
 * one is an error. The name goes into the request path as it stands, so callers check it first.
 */
#include "git_sync/connect/github_repository.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/json.h"
#include "git_sync/log_target.h"
#include "git_sync/github/github_bodies.h"
#include "git_sync/github/github_requests.h"
#include "git_sync/connect/repository_names.h"

namespace zelt::git_sync {

namespace {

constexpr std::size_t kLongestName = 100;

// Spelled out as ASCII ranges, so the result does not depend on the locale and every byte of a
// multi-byte character is refused.
bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// A missing URL becomes "" here, and the caller turns that into its own error.
std::string clone_url_of(const Json& body) { return github_text(body, "clone_url").value_or(""); }

// The reason GitHub gives for refusing the creation: the first listed
// error's message, else the body's own.
std::string creation_refusal(const Json& body) {
  // Anything but an object is treated as having no "errors" member. For example,
  // {"errors":[{"message":"taken"}],"message":"failed"} gives "taken"; with an empty list it gives
  // "failed".
  const auto it = body.is_object() ? body.find("errors") : body.end();
  if (it != body.end() && it->is_array() && !it->empty())
    if (auto message = github_text(it->front(), "message")) return *message;
  return error_body_message(body).value_or("unknown error");
}

}  // namespace

std::string default_github_repository_name(std::string_view space_id, bool is_team) {
  return is_team ? team_repository_name(space_id) : "zelt-sync";
}

void check_github_repository_name(std::string_view name) {
  // Length is counted in bytes. The loop can only turn the flag off, so one bad character decides:
  // "my repo" fails on its space.
  bool usable = !name.empty() && name.size() <= kLongestName;
  for (char c : name) usable = usable && is_name_character(c);
  if (!usable) throw AppError::other("Repository names use letters, digits, hyphens, underscores and dots");
}

std::string github_repository_creation_body(std::string_view name, bool is_team) {
  const char* description =
      is_team ? "Zelt team space: confidential engineering knowledge. Keep private; add only the team's members."
              : "Zelt sync: confidential engineering knowledge. Keep private.";
  Json body = Json::object();
  // Asks for a repository without a first commit, so it starts out empty.
  body["auto_init"] = false;
  body["description"] = description;
  body["has_issues"] = false;
  body["has_projects"] = false;
  body["has_wiki"] = false;
  body["name"] = std::string(name);
  body["private"] = true;
  return dump_compact(body);
}

std::string find_or_create_github_repository(Core& core, std::string_view token, std::string_view login,
                                             std::string_view name, bool is_team) {
  const auto found =
      send_github_request(core, github_api_request(core, "GET", fmt::format("/repos/{}/{}", login, name), token));
  std::string clone_url;
  if (found.status >= 200 && found.status <= 299) {
    const Json body = read_github_json(found.body);
    const auto it = body.is_object() ? body.find("private") : body.end();
    // A missing member, or any value other than true, is refused like a public repository; privacy
    // has to be stated, not assumed.
    if (it == body.end() || *it != Json(true))
      throw AppError::other(fmt::format(
          "A repository named {} already exists in your account and is public. Make it private on GitHub, or choose "
          "another name.",
          name));
    clone_url = clone_url_of(body);
  } else {
    // Not found (or any other answer): make it.
    auto request = github_api_request(core, "POST", "/user/repos", token);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = github_repository_creation_body(name, is_team);
    const auto made = send_github_request(core, std::move(request));
    // Read before the status is checked, because the refusal sentence takes its reason from the
    // body.
    const Json body = read_github_body(made.body);
    if (made.status < 200 || made.status > 299)
      throw AppError::other(
          fmt::format("GitHub could not create the repository (HTTP {}): {}", made.status, creation_refusal(body)));
    clone_url = clone_url_of(body);
    core.log().info(kGitSyncLogTarget, "sync: made the private GitHub repository {}/{}", login,
                    name);
  }
  if (clone_url.empty()) throw AppError::other("GitHub did not return the repository URL");
  return clone_url;
}

}  // namespace zelt::git_sync
