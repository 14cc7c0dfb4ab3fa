/*
 * Serves listings and file bytes from one commit's tree in the object database, so the state of
 * the working tree plays no part. The open functions check that the repository and commit exist
 * and hand both to a CommitReader, which looks the tree up again on each list or read. Failure
 * takes a different form by entry point: a listing comes back empty, read throws, and the stream
 * and the base-reader closure turn that AppError into none.
 */
#include "git_sync/repository/commit_reader.h"

#include <sstream>

#include "core/error.h"

namespace zelt::git_sync {

namespace {

std::optional<Tree> read_tree(git_repository* repo, const git_oid& id) {
  git_commit* raw = nullptr;
  if (git_commit_lookup(&raw, repo, &id) < 0) return std::nullopt;
  const Commit commit(raw);
  git_tree* tree = nullptr;
  if (git_commit_tree(&tree, commit.get()) < 0) return std::nullopt;
  return Tree(tree);
}

// A symbolic link is stored as a blob too, so the object type alone would let it through; only the
// mode tells it apart.
bool is_file_mode(git_filemode_t mode) { return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE; }

struct Listing {
  std::string_view prefix;
  std::vector<std::string> paths;
};

// The root is empty at the top and otherwise ends in a slash ("records/a/"), so the name is
// appended as it is. Returning 0 also for skipped entries keeps the walk going; a negative value
// would stop it.
int list_entry(const char* root, const git_tree_entry* entry, void* payload) {
  auto& listing = *static_cast<Listing*>(payload);
  if (git_tree_entry_type(entry) != GIT_OBJECT_BLOB || !is_file_mode(git_tree_entry_filemode(entry))) return 0;
  std::string path = std::string(root) + git_tree_entry_name(entry);
  if (path.starts_with(listing.prefix)) listing.paths.push_back(std::move(path));
  return 0;
}

}  // namespace

std::vector<std::string> CommitReader::list(std::string_view prefix) const {
  const auto tree = read_tree(repo_.get(), commit_);
  if (!tree) return {};
  Listing listing{prefix, {}};
  // A walk that fails midway drops the paths gathered so far, so a caller never gets a partial
  // list.
  if (git_tree_walk(tree->get(), GIT_TREEWALK_PRE, list_entry, &listing) < 0) return {};
  return std::move(listing.paths);
}

std::string CommitReader::read(std::string_view path) const {
  const auto tree = read_tree(repo_.get(), commit_);
  if (!tree) throw AppError::io("no base tree");
  const std::string text(path);
  const TreeEntry entry = find_tree_entry(tree->get(), text.c_str());
  if (!entry || git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB ||
      !is_file_mode(git_tree_entry_filemode(entry.get())))
    throw AppError::io("no file " + text + " in the base commit");
  git_blob* raw = nullptr;
  if (git_blob_lookup(&raw, repo_.get(), git_tree_entry_id(entry.get())) < 0)
    throw AppError::io("the base commit's " + text + " cannot be read");
  const Blob blob(raw);
  // The content pointer belongs to the blob and dies with it, hence the copy. The length comes
  // from the blob because the bytes may contain zeros.
  return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                     static_cast<std::size_t>(git_blob_rawsize(blob.get())));
}

std::unique_ptr<std::istream> CommitReader::open(std::string_view path) const {
  try {
    return std::make_unique<std::istringstream>(read(path));
  } catch (const AppError&) {
    return nullptr;
  }
}

std::optional<CommitReader> open_commit_reader(const std::filesystem::path& repo_dir, const git_oid& commit) {
  ensure_git_library();
  git_repository* raw = nullptr;
  if (git_repository_open_ext(&raw, repo_dir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) < 0)
    return std::nullopt;
  Repository repo(raw);
  git_commit* found = nullptr;
  if (git_commit_lookup(&found, repo.get(), &commit) < 0) return std::nullopt;
  // The lookup only proves that the commit exists; the reader keeps the id, not this object.
  git_commit_free(found);
  return CommitReader(std::move(repo), commit);
}

std::optional<CommitReader> open_import_base(const std::filesystem::path& workdir, const git_oid& base) {
  return open_commit_reader(workdir, base);
}

// The closure shares ownership of the reader, so the repository handle stays open as long as the
// closure lives.
sync::BaseReader as_base_reader(std::shared_ptr<const CommitReader> reader) {
  return [reader = std::move(reader)](std::string_view rel) -> std::optional<std::string> {
    try {
      return reader->read(rel);
    } catch (const AppError&) {
      return std::nullopt;
    }
  };
}

}  // namespace zelt::git_sync
