/*
 * Runs GitHub's device flow in two calls. start_github_sign_in sends the client id and returns the
 * codes to show along with the polling times. The front end then calls poll_github_sign_in with
 * the device code; each call sends one token request and returns a status, and the waiting between
 * polls is left to the caller. Once a token arrives, the poll looks up its account and leaves the
 * sign-in pending in the core, from where another command can store it.
 */
#include "git_sync/github_sign_in/device_flow.h"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/github_sign_in/github_account.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/github_tokens.h"
#include "git_sync/hosts.h"
#include "git_sync/log_target.h"
#include "git_sync/sync_http_client.h"
#include "git_sync/github/github_bodies.h"
#include "git_sync/github/github_requests.h"
#include "git_sync/host/host_request.h"

namespace zelt::git_sync {

namespace {

// Both a floor for GitHub's interval and the value used when the answer gives none.
constexpr std::uint64_t kShortestInterval = 5;
constexpr std::uint64_t kDefaultExpiry = 900;
constexpr const char* kWaiting = "Waiting for you to confirm the code on GitHub";

// A form POSTed to the GitHub web address. The body names the client and, when
// polling, the device code: it follows no redirect to another origin.
platform::HttpResponse post_form(Core& core, const SyncHttpClient& client, std::string_view path,
                                 const FormFields& fields) {
  // The path is joined to the web address, not to the API base that github_api_request uses; both
  // steps of the device flow are served from there.
  platform::HttpRequest request;
  request.method = "POST";
  request.url = join_url(github_web_address(core.config().hosts), path);
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = form_urlencode(fields);
  try {
    // The flag tells the client that the body itself is secret: the device code travels in the
    // form, not in a header.
    return client.send(std::move(request), /*body_carries_secret=*/true);
  } catch (const platform::HttpError& e) {
    throw AppError::other(fmt::format("Could not reach GitHub: {}", e.what()));
  }
}

std::optional<std::string> start_text(const Json& body, std::string_view name) {
  return github_text(body, name);
}

}  // namespace

Json GithubStartResult::to_json() const {
  Json out = Json::object();
  out["device_code"] = device_code;
  out["user_code"] = user_code;
  out["verification_uri"] = verification_uri;
  out["interval"] = interval;
  out["expires_in"] = expires_in;
  return out;
}

Json GithubPollResult::to_json() const {
  Json out = Json::object();
  out["status"] = status;
  out["login"] = login ? Json(*login) : Json(nullptr);
  out["message"] = message;
  return out;
}

GithubStartResult start_github_sign_in(Core& core, std::string_view client_id) {
  // Trimmed before the test, so an id of only spaces counts as missing, and the trimmed form is
  // what gets sent.
  const std::string id(trim_white_space(client_id));
  if (id.empty()) throw AppError::other("GitHub sign-in is not configured in this build");
  const SyncHttpClient client = build_http_client(core);
  const auto response = post_form(core, client, "login/device/code", {{"client_id", id}, {"scope", "repo"}});
  if (response.status < 200 || response.status > 299)
    throw AppError::other(fmt::format("GitHub refused the sign-in request (HTTP {})", response.status));
  const Json body = read_github_json(response.body);

  const auto device_code = start_text(body, "device_code");
  const auto user_code = start_text(body, "user_code");
  const auto verification_uri = start_text(body, "verification_uri");
  // A success status does not prove that the flow started: an answer can still carry an error in
  // place of the codes. All three texts are needed, the device code for polling and the other two
  // for the user. The reason is taken from error_description, then error, then a fixed text.
  if (!device_code || !user_code || !verification_uri) {
    const auto why = start_text(body, "error_description").value_or(start_text(body, "error").value_or("unknown error"));
    throw AppError::other(fmt::format("GitHub did not start the sign-in: {}", why));
  }
  // Starts from the defaults, which stand when the answer has no usable number.
  GithubStartResult result{*device_code, *user_code, *verification_uri, kShortestInterval, kDefaultExpiry};
  // An interval of 3 is raised to 5, while 10 stays 10. The expiry below has no such floor and
  // replaces the 900 as it is.
  if (const auto interval = body_non_negative_integer(body_member(body, "interval")))
    result.interval = std::max(*interval, kShortestInterval);
  if (const auto expires_in = body_non_negative_integer(body_member(body, "expires_in")))
    result.expires_in = *expires_in;
  return result;
}

GithubPollResult device_flow_outcome(const Json& body) {
  // A missing or non-text error becomes the empty string, which matches none of the codes and so
  // ends in the general "error" status at the bottom.
  const std::string error = github_text(body, "error").value_or("");
  if (error == "authorization_pending") return {"pending", std::nullopt, kWaiting};
  // Shares the text of "pending" but keeps its own status, so that the front end can tell that it
  // has to poll less often.
  if (error == "slow_down") return {"slow_down", std::nullopt, kWaiting};
  if (error == "expired_token") return {"expired", std::nullopt, "The code expired. Start again."};
  if (error == "access_denied") return {"denied", std::nullopt, "You cancelled the sign-in on GitHub."};
  auto description = github_text(body, "error_description");
  if (!description || description->empty()) description = "GitHub reported an error during sign-in.";
  return {"error", std::nullopt, *description};
}

GithubPollResult poll_github_sign_in(Core& core, std::string_view client_id, std::string_view device_code) {
  const std::string id(trim_white_space(client_id));
  const SyncHttpClient client = build_http_client(core);
  // GitHub answers a waiting or refused device grant with 400 and the same
  // body shape as a success: only the body decides.
  const auto response = post_form(core, client, "login/oauth/access_token",
                                  {{"client_id", id},
                                   {"device_code", std::string(trim_white_space(device_code))},
                                   {"grant_type", "urn:ietf:params:oauth:grant-type:device_code"}});
  const Json body = read_github_json(response.body);
  // The time is taken after the answer has arrived; the expiry times are counted from it.
  auto parsed = parse_github_token_response(body, id, core.clock().now());
  auto* sign_in = std::get_if<StoredSignIn>(&parsed);
  // Without a token the body is read again for its error and description, since the parsed refusal
  // carries only a code. Waiting for the user also takes this way, so it is a normal result and
  // not an exception.
  if (!sign_in) return device_flow_outcome(body);

  platform::HttpResponse user;
  try {
    // Uses the same client as the token request. The token is read here, before the sign-in is
    // moved into the pending state below.
    user = client.send(github_api_request(core, "GET", "/user", sign_in->token));
  } catch (const platform::HttpError& e) {
    throw AppError::other(fmt::format("Could not read the GitHub account: {}", e.what()));
  }
  // The status of the account answer is not tested; a body without a login throws here.
  std::string login = read_github_login(user.body);
  core.log().info(kGitSyncLogTarget, "sync: GitHub confirmed the sign-in of {}", login);
  // Comes after every step that can throw on a bad answer, so a failed poll leaves an earlier
  // pending sign-in in place. The login is copied because the result below still needs it, while
  // the sign-in is moved.
  set_pending_github_sign_in(core, {login, std::move(*sign_in)});
  return {"ok", login, fmt::format("Signed in as {}", login)};
}

}  // namespace zelt::git_sync
