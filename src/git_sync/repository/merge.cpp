#include "git_sync/repository/merge.h"

#include <optional>
#include <vector>

#include "core/error.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/repository/conflict_settling.h"
#include "git_sync/repository/incoming_files.h"
#include "git_sync/repository/plain_attributes.h"
#include "git_sync/repository/repository.h"

namespace zelt::git_sync {

namespace {

constexpr const char* kMergeMessage = "Zelt sync: merge";
constexpr const char* kLeftOutMessage = "Zelt sync: left out paths Zelt does not write";
constexpr std::size_t kNamedFilesMax = 100;

// A commit on top of the fetched one whose tree leaves those entries out. The
// merge takes it in the fetched commit's place: the checkout never meets them,
// the rest of the teammate's tree is kept and sent on, and their commit stays
// in the history, so no later sync meets them again.
git_oid commit_leaving_out(git_repository* repo, const git_commit* tip, const git_tree* tree,
                           const std::vector<std::string>& entries, const git_signature* signature) {
  std::vector<git_tree_update> updates;
  for (const auto& entry : entries) {
    git_tree_update update{};
    update.action = GIT_TREE_UPDATE_REMOVE;
    update.path = entry.c_str();
    updates.push_back(update);
  }
  git_oid tree_id;
  check_git(git_tree_create_updated(&tree_id, repo, const_cast<git_tree*>(tree), updates.size(), updates.data()));
  git_tree* raw = nullptr;
  check_git(git_tree_lookup(&raw, repo, &tree_id));
  const Tree kept(raw);
  const git_commit* parents[1] = {tip};
  git_oid id;
  check_git(git_commit_create(&id, repo, nullptr, signature, signature, nullptr, kLeftOutMessage, kept.get(), 1,
                              parents));
  return id;
}

// The tree the incoming side's changes are taken against: the merge base (HEAD
// itself for a fast-forward), else HEAD's tree; none on an unborn HEAD. What
// the incoming side left as the base had it is never checked out from it.
std::optional<Tree> tree_changed_from(git_repository* repo, const git_oid& tip) {
  const auto head = head_commit_id(repo);
  if (!head) return std::nullopt;
  const auto base = merge_base(repo, *head, tip).value_or(*head);
  return commit_tree(lookup_commit(repo, base).get());
}

// The commit to merge: the fetched one, or the one leaving out what git cannot
// write. Checked against the limits before anything is checked out.
git_oid commit_to_merge(git_repository* repo, const git_oid& tip, const git_signature* signature,
                        const GitTreeLimits& limits, std::vector<std::string>& skipped) {
  const Commit incoming = lookup_commit(repo, tip);
  const Tree incoming_tree = commit_tree(incoming.get());
  const auto from = tree_changed_from(repo, tip);
  auto files = check_incoming_files(repo, from ? from->get() : nullptr, incoming_tree.get(), limits);
  if (files.left_out.empty()) return tip;
  // A whole foreign repository's folder would be thousands of names: then its
  // folder names them all.
  skipped = files.skipped.size() <= kNamedFilesMax ? std::move(files.skipped) : files.left_out;
  return commit_leaving_out(repo, incoming.get(), incoming_tree.get(), files.left_out, signature);
}

// Where the attributes are Zelt's alone before and after, the blobs are
// written as they are: libgit2 would load its filters for each path only to
// find that none applies.
bool unfiltered_checkout(git_repository* repo, const git_oid& tip) {
  const Commit commit = lookup_commit(repo, tip);
  return checkout_keeps_zelt_attributes(repo, commit_tree(commit.get()).get());
}

MergeOutcome fast_forward(git_repository* repo, const git_oid& tip, const GitConfig& config) {
  const Commit commit = lookup_commit(repo, tip);
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  checkout.checkout_strategy = GIT_CHECKOUT_FORCE;
  checkout.disable_filters = unfiltered_checkout(repo, tip) ? 1 : 0;
  check_git(git_checkout_tree(repo, reinterpret_cast<const git_object*>(commit.get()), &checkout));
  const std::string branch = local_branch_ref(config);
  git_reference* raw = nullptr;
  if (git_reference_lookup(&raw, repo, branch.c_str()) == 0) {
    const Reference existing(raw);
    git_reference* moved = nullptr;
    check_git(git_reference_set_target(&moved, existing.get(), &tip, "Zelt sync: fast-forward"));
    git_reference_free(moved);
  } else {
    git_reference* made = nullptr;
    check_git(git_reference_create(&made, repo, branch.c_str(), &tip, 1, "Zelt sync: branch from remote"));
    git_reference_free(made);
  }
  check_git(git_repository_set_head(repo, branch.c_str()));
  return {"fast-forward", 0};
}

// Undoes a merge that failed: its state, the conflict entries, and the working
// tree as HEAD has it. Failures here are ignored; the merge's own error counts.
void clean_up_failed_merge(git_repository* repo) {
  git_repository_state_cleanup(repo);
  git_index* raw = nullptr;
  if (git_repository_index(&raw, repo) == 0) {
    const Index index(raw);
    git_index_conflict_cleanup(index.get());
    git_index_write(index.get());
  }
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  checkout.checkout_strategy = GIT_CHECKOUT_FORCE;
  git_checkout_head(repo, &checkout);
}

MergeOutcome merge_commit(git_repository* repo, const git_oid& tip, const git_signature* signature) {
  git_annotated_commit* raw_incoming = nullptr;
  check_git(git_annotated_commit_lookup(&raw_incoming, repo, &tip));
  const AnnotatedCommit incoming(raw_incoming);
  git_merge_options merge = GIT_MERGE_OPTIONS_INIT;
  // Record files of one table look alike: a deletion and a near-copy added
  // elsewhere must not be taken for a rename that folds one record into another.
  merge.flags = static_cast<git_merge_flag_t>(merge.flags & ~GIT_MERGE_FIND_RENAMES);
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  // SAFE writes the merged files; without it the checkout is a dry run and the
  // working tree (which the import reads) would keep the old versions.
  checkout.checkout_strategy = GIT_CHECKOUT_SAFE | GIT_CHECKOUT_ALLOW_CONFLICTS | GIT_CHECKOUT_CONFLICT_STYLE_MERGE;
  checkout.disable_filters = unfiltered_checkout(repo, tip) ? 1 : 0;
  const git_annotated_commit* heads[1] = {incoming.get()};
  try {
    check_git(git_merge(repo, heads, 1, &merge, &checkout));
    const auto workdir = repository_workdir(repo);
    git_index* raw_index = nullptr;
    check_git(git_repository_index(&raw_index, repo));
    const Index index(raw_index);
    const int settled = settle_conflicts(repo, index.get(), workdir);
    check_git(git_index_write(index.get()));
    git_oid tree_id;
    check_git(git_index_write_tree(&tree_id, index.get()));
    git_tree* raw_tree = nullptr;
    check_git(git_tree_lookup(&raw_tree, repo, &tree_id));
    const Tree tree(raw_tree);
    const auto head = head_commit_id(repo);
    if (!head) throw AppError::other("The repository is in a state Zelt cannot merge");
    const Commit ours = lookup_commit(repo, *head);
    const Commit theirs = lookup_commit(repo, tip);
    const git_commit* parents[2] = {ours.get(), theirs.get()};
    git_oid id;
    check_git(git_commit_create(&id, repo, "HEAD", signature, signature, nullptr, kMergeMessage, tree.get(), 2,
                                parents));
    check_git(git_repository_state_cleanup(repo));
    return {"merge", settled};
  } catch (...) {
    clean_up_failed_merge(repo);
    throw;
  }
}

}  // namespace

MergeOutcome merge_fetched_branch(git_repository* repo, const git_oid& remote_tip, const GitConfig& config,
                                  const git_signature* signature, const GitTreeLimits& limits) {
  refuse_nul(config.branch);
  git_annotated_commit* raw = nullptr;
  check_git(git_annotated_commit_lookup(&raw, repo, &remote_tip));
  const AnnotatedCommit incoming(raw);
  git_merge_analysis_t analysis;
  git_merge_preference_t preference;
  const git_annotated_commit* heads[1] = {incoming.get()};
  check_git(git_merge_analysis(&analysis, &preference, repo, heads, 1));
  if (analysis & GIT_MERGE_ANALYSIS_UP_TO_DATE) return {"none", 0};
  const bool forward = analysis & (GIT_MERGE_ANALYSIS_FASTFORWARD | GIT_MERGE_ANALYSIS_UNBORN);
  if (!forward && !(analysis & GIT_MERGE_ANALYSIS_NORMAL))
    throw AppError::other("The repository is in a state Zelt cannot merge");
  std::vector<std::string> skipped;
  // Descends from the fetched commit, so the kind of merge stays the same.
  const git_oid target = commit_to_merge(repo, remote_tip, signature, limits, skipped);
  MergeOutcome outcome = forward ? fast_forward(repo, target, config) : merge_commit(repo, target, signature);
  outcome.left_out = std::move(skipped);
  return outcome;
}

}  // namespace zelt::git_sync
