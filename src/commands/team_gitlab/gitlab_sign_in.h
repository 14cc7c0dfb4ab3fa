#pragma once
// The GitLab sign-in commands: keep a personal access token for a server, and
// tell the state of the token kept for a server.
#include <optional>
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"
#include "dispatch/describe.h"
#include "team/gitlab/gitlab_sign_in.h"

// A need is one of the JSON strings "sync" and "manage".
namespace zelt::decode {
inline constexpr std::string_view kSignInNeedNames[] = {"sync", "manage"};
template <>
struct Decoder<team::SignInNeed> {
  static team::SignInNeed decode(const Node& n) {
    return static_cast<team::SignInNeed>(decode_variant(n, "SignInNeed", kSignInNeedNames));
  }
};
template <>
struct Describe<team::SignInNeed> {
  static Json describe() { return describe_choice(kSignInNeedNames); }
};
}  // namespace zelt::decode

namespace zelt {

struct SignInArgs {
  std::string host;
  std::string token;
  std::optional<team::SignInNeed> need;  // absent: sync
  std::optional<std::string> remote;     // the repository the sign-in is for, when known
  ZELT_RECORD(SignInArgs, ZELT_FIELD(host), ZELT_FIELD(token), ZELT_FIELD(need), ZELT_FIELD(remote))
};

struct AccountArgs {
  std::string host;
  std::optional<team::SignInNeed> need;  // absent: sync
  ZELT_RECORD(AccountArgs, ZELT_FIELD(host), ZELT_FIELD(need))
};

namespace commands {
Json git_sync_gitlab_sign_in(CallContext& ctx);
Json git_sync_gitlab_account(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
