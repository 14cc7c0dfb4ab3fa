/*
 * Passes a typed address and token through the address rule, the visibility check and the probe,
 * in that order, and gathers the answers into one outcome. The later steps share one trimmed
 * remote and one token, either typed or stored for that remote. A refused address throws before a
 * token is read or the host is asked.
 */
#include "git_sync/card/repository_test.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/connect/remote_address.h"
#include "git_sync/connect/repository_visibility.h"
#include "git_sync/card/card_tokens.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

// Unknown leaves the switch instead of returning, so that a value outside the enumerators reads
// "unknown" as well.
std::string visibility_word(VisibilityAnswer::Verdict verdict) {
  switch (verdict) {
    case VisibilityAnswer::Verdict::Private:
      return "private";
    case VisibilityAnswer::Verdict::Public:
      return "public";
    case VisibilityAnswer::Verdict::Unknown:
      break;
  }
  return "unknown";
}

// The probe on the blocking pool. Its own errors travel back as they are; a
// task that ended any other way is the test's failure.
ProbeOutcome run_probe(Core& core, const std::filesystem::path& data_dir, const std::string& remote,
                       const std::string& branch, const std::string& username,
                       const std::optional<std::string>& token) {
  try {
    return core.run_blocking([&] { return probe_repository(core, data_dir, remote, branch, username, token); });
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("Test failed: {}", e.what()));
  }
}

}  // namespace

RepositoryTestOutcome test_repository(Core& core, const RepositoryTestRequest& request) {
  const auto data_dir = resolve_app_data_dir(core);
  const std::string remote(trim_white_space(request.remote));
  if (remote.empty()) throw AppError::other("Enter the repository URL");
  check_remote_address(remote);
  // Only an absent branch becomes "main". A blank text is passed on to the probe as it is, whereas
  // connect_space replaces it with "main".
  const std::string branch = request.branch.value_or("main");
  const std::string username = request.username.value_or("");
  // The keychain is read only when nothing usable was typed, so a new token is tested itself and
  // not hidden by the stored one.
  auto token = typed_token(request.token);
  if (!token) token = fresh_stored_token(core, data_dir, remote);

  RepositoryTestOutcome outcome;
  outcome.host_kind = classify_host_kind(remote, core.config().hosts);
  // For a public repository connect_space throws this same sentence; here it becomes a note and
  // the probe still runs.
  const auto visibility = check_repository_visibility(core, remote, token);
  outcome.visibility = visibility_word(visibility.verdict);
  outcome.visibility_note = visibility.sentence;
  outcome.probe = run_probe(core, data_dir, remote, branch, username, token);
  return outcome;
}

// Flattens the probe's values into the same object as the visibility and the host kind.
Json repository_test_json(const RepositoryTestOutcome& outcome) {
  Json j;
  j["reachable"] = outcome.probe.reachable;
  j["branch_found"] = outcome.probe.branch_found;
  j["visibility"] = outcome.visibility;
  j["visibility_note"] = outcome.visibility_note;
  j["host_kind"] = outcome.host_kind;
  j["message"] = outcome.probe.message;
  return j;
}

}  // namespace zelt::git_sync
