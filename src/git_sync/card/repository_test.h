#pragma once
// Testing a repository address and token from the sync card before connecting:
// the address rule, the host's word on the repository's visibility (a public
// repository is reported, not refused) and one probe fetch. Nothing is
// written: no git.json, no token.
#include <optional>
#include <string>

#include "core/json.h"
#include "git_sync/card/repository_probe.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct RepositoryTestRequest {
  std::string remote;
  std::optional<std::string> branch;    // absent: "main"; an empty text stays empty
  std::optional<std::string> username;  // absent: empty
  std::optional<std::string> token;     // counts only when not blank, and is used trimmed
};

struct RepositoryTestOutcome {
  ProbeOutcome probe;
  std::string visibility;  // "private", "public" or "unknown"
  std::string visibility_note;
  std::string host_kind;
};

// Runs on a command's task; the stored-token read and the probe go to the
// blocking pool. Throws "Enter the repository URL", the address rule's
// refusals, the probe's preparation error, or "Test failed: {}" when the
// probe's task ends abnormally.
RepositoryTestOutcome test_repository(Core& core, const RepositoryTestRequest& request);

// {"reachable", "branch_found", "visibility", "visibility_note", "host_kind", "message"}
Json repository_test_json(const RepositoryTestOutcome& outcome);

}  // namespace zelt::git_sync
