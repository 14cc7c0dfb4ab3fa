#pragma once
// The argument records of the commands that run a space's repository work on
// request: one action, a join choice, and the test of an address.
#include <optional>
#include <string>

#include "dispatch/decode.h"

namespace zelt {

struct RunArgs {
  std::string org_id;
  std::optional<std::string> mode;  // absent or null: "sync"
  ZELT_RECORD(RunArgs, ZELT_FIELD(org_id), ZELT_FIELD(mode))
};

struct JoinArgs {
  std::string org_id;
  std::string mode;  // "replace", "add" or "mirror"
  ZELT_RECORD(JoinArgs, ZELT_FIELD(org_id), ZELT_FIELD(mode))
};

struct TestArgs {
  std::string remote;
  std::optional<std::string> branch;    // absent: "main"
  std::optional<std::string> username;  // absent: empty
  std::optional<std::string> token;     // counts only when not blank
  ZELT_RECORD(TestArgs, ZELT_FIELD(remote), ZELT_FIELD(branch), ZELT_FIELD(username), ZELT_FIELD(token))
};

}  // namespace zelt
