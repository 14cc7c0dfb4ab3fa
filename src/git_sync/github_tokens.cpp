/*
 * Talks to GitHub's token endpoint and turns its answers into sign-ins.
 * request_github_token_refresh posts the refresh grant and returns either the JSON or a sentence
 * about the failure. parse_github_token_response takes such an answer, or the one the device flow
 * fetched, and yields a sign-in or a refusal code. Lifetimes given in seconds become absolute
 * times on the way, counted from the time the caller passes in.
 */
#include "git_sync/github_tokens.h"

#include <ctime>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/json_node.h"
#include "git_sync/hosts.h"
#include "git_sync/log_target.h"
#include "git_sync/sync_http_client.h"

namespace zelt::git_sync {

namespace {

// 9999-12-31T23:59:59Z: the last instant RFC 3339's four-digit year can write.
constexpr std::int64_t kLastWritableSecond = 253'402'300'799;

// Accepts both ways a JSON integer can be held, unsigned and signed. A null pointer, -1, 3600.5 or
// the text "3600" gives none.
std::optional<std::uint64_t> non_negative_integer(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  return std::nullopt;
}

// Points into the object without copying, so the result is valid only as long as the object lives
// unchanged; null when the member is missing.
const Json* member(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> expiry_from(const Json& answer, const char* name, SystemTime now) {
  auto seconds = non_negative_integer(member(answer, name));
  if (!seconds) return std::nullopt;
  return compute_expiry_time(now, *seconds);
}

}  // namespace

std::optional<std::string> compute_expiry_time(SystemTime now, std::uint64_t seconds) {
  // Rounds down to the whole second: 2026-01-02T00:00:00.900Z plus 28800 seconds gives
  // 2026-01-02T08:00:00Z.
  const std::int64_t base = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  // Compares against the room that is left instead of adding first, so a huge number of seconds
  // cannot overflow. The base is tested before that, because a negative difference would turn into
  // a huge unsigned value.
  if (base > kLastWritableSecond || seconds > static_cast<std::uint64_t>(kLastWritableSecond - base))
    return std::nullopt;
  const std::time_t at = static_cast<std::time_t>(base + static_cast<std::int64_t>(seconds));
  std::tm tm{};
  // The variant that fills the caller's own buffer, since calls may come from several threads.
  if (!gmtime_r(&at, &tm)) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

std::variant<StoredSignIn, TokenRefusal> parse_github_token_response(const Json& answer, std::string_view client_id,
                                                                     SystemTime now) {
  if (!answer.is_object()) return TokenRefusal{"no_access_token"};
  const Json* access = member(answer, "access_token");
  // The type is tested before get_ref, which throws on a value that is not a string.
  if (!access || !access->is_string() || access->get_ref<const std::string&>().empty()) {
    const Json* error = member(answer, "error");
    if (error && error->is_string()) return TokenRefusal{error->get<std::string>()};
    return TokenRefusal{"no_access_token"};
  }
  StoredSignIn sign_in;
  sign_in.token = access->get<std::string>();
  if (const Json* refresh = member(answer, "refresh_token");
      refresh && refresh->is_string() && !refresh->get_ref<const std::string&>().empty())
    sign_in.refresh_token = refresh->get<std::string>();
  // Either time stays empty when its member is missing or unusable; the sign-in is still valid
  // then.
  sign_in.expires_at = expiry_from(answer, "expires_in", now);
  sign_in.refresh_expires_at = expiry_from(answer, "refresh_token_expires_in", now);
  // The client id is needed only to renew, so it is stored only together with a refresh token.
  if (sign_in.refresh_token) sign_in.client_id = std::string(client_id);
  return sign_in;
}

TokenEndpointReply request_github_token_refresh(Core& core, std::string_view client_id,
                                                std::string_view refresh_token) {
  // An optional, so that the client can be built inside the try and used after it. Failures here
  // are returned as text and not thrown, which lets the renewal report them as Unavailable.
  std::optional<SyncHttpClient> client;
  try {
    client.emplace(build_http_client(core));
  } catch (const AppError& e) {
    return {std::nullopt, e.display()};
  }
  platform::HttpRequest request;
  request.method = "POST";
  request.url = join_url(github_web_address(core.config().hosts), "login/oauth/access_token");
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = form_urlencode({{"client_id", std::string(client_id)},
                                 {"grant_type", "refresh_token"},
                                 {"refresh_token", std::string(refresh_token)}});
  core.log().debug(kGitSyncLogTarget, "sync: asking GitHub to renew the sign-in");
  platform::HttpResponse response;
  try {
    // The refresh token is in the form body, hence the flag.
    response = client->send(std::move(request), /*body_carries_secret=*/true);
  } catch (const platform::HttpError& e) {
    return {std::nullopt, fmt::format("Could not reach GitHub: {}", e.what())};
  }
  // The status is only logged. An error answer with a JSON body is passed on like a success, and
  // the parser finds the refusal code in it.
  core.log().debug(kGitSyncLogTarget, "sync: GitHub's token endpoint answered HTTP {}", response.status);
  try {
    // The strict reader's messages name a place in the text, never its content.
    return {json::to_json(json::parse_strict(response.body)), ""};
  } catch (const json::ParseError& e) {
    return {std::nullopt, fmt::format("GitHub answered unreadably: {}", e.what())};
  }
}

}  // namespace zelt::git_sync
