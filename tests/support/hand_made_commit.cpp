/*
 * Writes a commit whose tree is serialised by hand. Calls to file, blob and remove collect the
 * last change per path in changes_; commit then loads main's root tree, opens just the folders
 * that the changed paths pass through, edits their entries and writes the trees from the deepest
 * folder up. Folders no change touches keep their old object ids. main must already have a commit,
 * since that commit supplies both the starting tree and the parent.
 */
#include "support/hand_made_commit.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "git_sync/git_errors.h"

namespace zelt::testing {

using git_sync::check_git;

namespace {

using Odb = git_sync::GitHandle<git_odb, git_odb_free>;

struct Entry {
  git_filemode_t mode;
  git_oid id;
};

// One folder of the tree being written: its entries, and the folders changed below it.
struct Folder {
  // By name; the entry of a changed subfolder stays as loaded until write_folder replaces or drops
  // it.
  std::map<std::string, Entry> entries;
  std::map<std::string, Folder> changed;
};

void load(git_repository* repo, const git_oid& tree_id, Folder& folder) {
  git_tree* raw = nullptr;
  check_git(git_tree_lookup(&raw, repo, &tree_id));
  const git_sync::Tree tree(raw);
  for (std::size_t i = 0, n = git_tree_entrycount(tree.get()); i < n; ++i) {
    const git_tree_entry* e = git_tree_entry_byindex(tree.get(), i);
    folder.entries[git_tree_entry_name(e)] = Entry{git_tree_entry_filemode(e), *git_tree_entry_id(e)};
  }
}

// The folder at the names, its entries loaded from the tree it replaces.
Folder& folder_at(git_repository* repo, Folder& root, const std::vector<std::string>& names) {
  Folder* folder = &root;
  for (const auto& name : names) {
    // Several changes in one folder must share one Folder: loading it again would undo the earlier
    // ones. A name that is new, or was a file so far, starts as an empty folder.
    auto [it, added] = folder->changed.try_emplace(name);
    if (added) {
      const auto existing = folder->entries.find(name);
      if (existing != folder->entries.end() && existing->second.mode == GIT_FILEMODE_TREE)
        load(repo, existing->second.id, it->second);
    }
    folder = &it->second;
  }
  return *folder;
}

// Gives at least one name, so the caller can take the last as the file: "a/b.txt" gives "a" and
// "b.txt", "b.txt" just itself.
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
    names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  names.push_back(path.substr(start));
  return names;
}

// Writes the folder as a tree object byte for byte, in git's order of names
// (a folder's name compared as if it ended in "/"); a folder left empty goes.
git_oid write_folder(git_odb* odb, Folder& folder) {
  for (auto& [name, below] : folder.changed) {
    const git_oid id = write_folder(odb, below);
    if (below.entries.empty())
      folder.entries.erase(name);
    else
      folder.entries[name] = Entry{GIT_FILEMODE_TREE, id};
  }
  std::vector<std::pair<std::string, Entry>> sorted(folder.entries.begin(), folder.entries.end());
  // Plain name order would differ: the file "a.txt" goes before the folder "a", since "." sorts
  // before the "/" added to the folder's key.
  const auto key = [](const std::pair<std::string, Entry>& e) {
    return e.second.mode == GIT_FILEMODE_TREE ? e.first + "/" : e.first;
  };
  std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  std::string bytes;
  for (const auto& [name, entry] : sorted) {
    char mode[16];
    // Octal without a leading zero, as git stores it: a folder's mode is "40000", a plain file's
    // "100644".
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(entry.mode));
    bytes += mode;
    bytes += ' ';
    bytes += name;
    bytes += '\0';
    bytes.append(reinterpret_cast<const char*>(entry.id.id), GIT_OID_RAWSZ);
  }
  git_oid id;
  check_git(git_odb_write(&id, odb, bytes.data(), bytes.size(), GIT_OBJECT_TREE));
  return id;
}

}  // namespace

HandMadeCommit::HandMadeCommit(const std::filesystem::path& repository)
    : repo_(git_sync::open_repository(repository)) {}

HandMadeCommit& HandMadeCommit::file(const std::string& path, std::string_view bytes) {
  git_oid id;
  check_git(git_blob_create_from_buffer(&id, repo_.get(), bytes.data(), bytes.size()));
  changes_[path] = id;
  return *this;
}

HandMadeCommit& HandMadeCommit::blob(const std::string& path, std::string_view blob_id) {
  // Only the form of the id is checked here, not that the object exists.
  const auto id = git_sync::parse_oid(blob_id);
  if (!id) throw std::invalid_argument("not a blob id: " + std::string(blob_id));
  changes_[path] = *id;
  return *this;
}

HandMadeCommit& HandMadeCommit::remove(const std::string& path) {
  changes_[path] = std::nullopt;
  return *this;
}

std::string HandMadeCommit::commit(const std::string& message) {
  git_repository* repo = repo_.get();
  const auto parent = git_sync::lookup_commit(repo, [&] {
    git_oid id;
    check_git(git_reference_name_to_id(&id, repo, "refs/heads/main"));
    return id;
  }());
  Folder root;
  load(repo, *git_commit_tree_id(parent.get()), root);
  // A path sorts before the paths below it, so removing folder "a" and adding "a/b" leaves a
  // folder "a" that holds only "b".
  for (const auto& [path, blob] : changes_) {
    auto names = split(path);
    const std::string name = names.back();
    names.pop_back();
    Folder& folder = folder_at(repo, root, names);
    if (blob)
      folder.entries[name] = Entry{GIT_FILEMODE_BLOB, *blob};
    else
      folder.entries.erase(name);
  }
  git_odb* raw_odb = nullptr;
  check_git(git_repository_odb(&raw_odb, repo));
  const Odb odb(raw_odb);
  const git_oid tree_id = write_folder(odb.get(), root);
  git_tree* raw_tree = nullptr;
  check_git(git_tree_lookup(&raw_tree, repo, &tree_id));
  const git_sync::Tree tree(raw_tree);

  git_signature* raw_signature = nullptr;
  check_git(git_signature_new(&raw_signature, "Other laptop", "other@example.invalid", 1'772'355'600, 0));
  const git_sync::Signature signature(raw_signature);
  const git_commit* parents[1] = {parent.get()};
  git_oid id;
  // libgit2 refuses to move main unless this parent is still its tip.
  check_git(git_commit_create(&id, repo, "refs/heads/main", signature.get(), signature.get(), nullptr,
                              message.c_str(), tree.get(), 1, parents));
  // The same object can then collect changes for a further commit on top of this one.
  changes_.clear();
  return git_sync::oid_text(id);
}

}  // namespace zelt::testing
