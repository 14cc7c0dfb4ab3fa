/*
 * Compares HEAD with the fetched tip and stops the sync with an error when the two share no
 * ancestor, naming the machine that the tip's commit message gives.
 */
#include "git_sync/repository/started_over.h"

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/git_library.h"

namespace zelt::git_sync {

std::string started_over_by(std::string_view message) {
  constexpr std::string_view prefix = "Zelt sync from ";
  if (message.size() <= 14 || !message.starts_with(prefix)) return "another laptop";
  std::string_view rest = message.substr(prefix.size());
  // "Zelt sync from Studio : 3 files" leaves "Studio : 3 files" after the prefix, "Studio " before
  // the colon and "Studio" once trimmed. Without a colon the whole rest is the name.
  rest = rest.substr(0, rest.find(':'));
  const std::string_view name = trim_white_space(rest);
  return name.empty() ? "another laptop" : std::string(name);
}

void detect_started_over(git_repository* repo, const git_oid& remote_tip) {
  const auto head = head_commit_id(repo);
  if (!head || git_oid_equal(&*head, &remote_tip)) return;
  if (merge_base(repo, *head, remote_tip)) return;
  std::string name = "another laptop";
  git_commit* raw = nullptr;
  // A tip that cannot be looked up changes only the name in the message; the error is thrown
  // either way.
  if (git_commit_lookup(&raw, repo, &remote_tip) == 0) {
    const Commit tip(raw);
    if (const char* message = git_commit_message(tip.get())) name = started_over_by(message);
  }
  throw AppError::other("The repository was started over from " + name);
}

}  // namespace zelt::git_sync
