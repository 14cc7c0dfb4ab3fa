#pragma once
// The check of a personal access token against a GitLab server: whose token
// it is and whether its scopes do what the caller needs, in at most two
// requests, with the sentences that explain a token that will not do.
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct GitlabTokenCheck {
  enum class Kind {
    NotAccepted,   // 401 to the user lookup
    MissingScope,  // `needs_api`: whether the caller needed the api scope
    Refused,       // 403 for another reason; `text` is the server's message
    Failed,        // no answer, a redirect, an odd status or body; `text` is the sentence
    Valid,         // `text` is the GitLab user name
  };
  Kind kind = Kind::Failed;
  std::string text;
  bool needs_api = false;

  static GitlabTokenCheck not_accepted() { return {Kind::NotAccepted, {}, false}; }
  static GitlabTokenCheck missing_scope(bool needs_api) { return {Kind::MissingScope, {}, needs_api}; }
  static GitlabTokenCheck refused(std::string message) { return {Kind::Refused, std::move(message), false}; }
  static GitlabTokenCheck failed(std::string sentence) { return {Kind::Failed, std::move(sentence), false}; }
  static GitlabTokenCheck valid(std::string username) { return {Kind::Valid, std::move(username), false}; }
  bool operator==(const GitlabTokenCheck&) const = default;
};

// Asks "{base}/api/v4/user" and then, when the server tells the scopes,
// "{base}/api/v4/personal_access_tokens/self". The scope test is made only
// with the second answer: a server that does not tell the scopes accepts a
// token it knows. A server's message never carries the token back: it is
// replaced by "…".
GitlabTokenCheck check_gitlab_token(Core& core, std::string_view base, std::string_view token, bool needs_api);

// The sentence of every result but Valid (for Valid: empty).
std::string describe_gitlab_token_problem(const GitlabTokenCheck& check, std::string_view base);

}  // namespace zelt::git_sync
