#include "git_sync/repository/merge.h"

#include "core/error.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/repository/conflict_settling.h"
#include "git_sync/repository/repository.h"

namespace zelt::git_sync {

namespace {

constexpr const char* kMergeMessage = "Zelt sync: merge";

MergeOutcome fast_forward(git_repository* repo, const git_oid& tip, const GitConfig& config) {
  const Commit commit = lookup_commit(repo, tip);
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  checkout.checkout_strategy = GIT_CHECKOUT_FORCE;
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

MergeOutcome merge_commit(git_repository* repo, const git_annotated_commit* incoming, const git_oid& tip,
                          const git_signature* signature) {
  git_merge_options merge = GIT_MERGE_OPTIONS_INIT;
  // Record files of one table look alike: a deletion and a near-copy added
  // elsewhere must not be taken for a rename that folds one record into another.
  merge.flags = static_cast<git_merge_flag_t>(merge.flags & ~GIT_MERGE_FIND_RENAMES);
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  // SAFE writes the merged files; without it the checkout is a dry run and the
  // working tree (which the import reads) would keep the old versions.
  checkout.checkout_strategy = GIT_CHECKOUT_SAFE | GIT_CHECKOUT_ALLOW_CONFLICTS | GIT_CHECKOUT_CONFLICT_STYLE_MERGE;
  const git_annotated_commit* heads[1] = {incoming};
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
                                  const git_signature* signature) {
  refuse_nul(config.branch);
  git_annotated_commit* raw = nullptr;
  check_git(git_annotated_commit_lookup(&raw, repo, &remote_tip));
  const AnnotatedCommit incoming(raw);
  git_merge_analysis_t analysis;
  git_merge_preference_t preference;
  const git_annotated_commit* heads[1] = {incoming.get()};
  check_git(git_merge_analysis(&analysis, &preference, repo, heads, 1));
  if (analysis & GIT_MERGE_ANALYSIS_UP_TO_DATE) return {"none", 0};
  if (analysis & (GIT_MERGE_ANALYSIS_FASTFORWARD | GIT_MERGE_ANALYSIS_UNBORN))
    return fast_forward(repo, remote_tip, config);
  if (analysis & GIT_MERGE_ANALYSIS_NORMAL) return merge_commit(repo, incoming.get(), remote_tip, signature);
  throw AppError::other("The repository is in a state Zelt cannot merge");
}

}  // namespace zelt::git_sync
