/*
 * Finds the account name behind a token by asking the API for the user and taking the login from
 * the body. The reading stands apart from the request so that the device flow can use it on an
 * answer it fetched itself.
 */
#include "git_sync/github_sign_in/github_account.h"

#include "core/core.h"
#include "core/error.h"
#include "git_sync/github/github_bodies.h"
#include "git_sync/github/github_requests.h"

namespace zelt::git_sync {

std::string fetch_github_login(Core& core, std::string_view token) {
  const auto response = send_github_request(core, github_api_request(core, "GET", "/user", token));
  // Tested before the body is read, so that a refused token is reported as such and not as a
  // missing account name.
  if (response.status == 401) throw github_sign_in_refused_error();
  return read_github_login(response.body);
}

std::string read_github_login(std::string_view body) {
  const auto login = github_text(read_github_json(body), "login");
  if (!login || login->empty()) throw AppError::other("GitHub did not return the account name");
  return *login;
}

}  // namespace zelt::git_sync
