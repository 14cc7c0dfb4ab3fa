/*
 * Answers whether filters can be skipped by looking in turn at the places attributes come from:
 * the working tree's root file, the index, the repository's info folder and the per-user and
 * system files. The checks are joined by "and", and one that cannot be carried out counts against
 * skipping. The test for a checkout first runs the test of the present state, then looks at the
 * incoming tree, whose verdict relies on that state. Nothing is cached except the id of Zelt's own
 * blob.
 */
#include "git_sync/repository/plain_attributes.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/files.h"
#include "git_sync/git_library.h"
#include "git_sync/repository/repository.h"

namespace zelt::git_sync {

namespace {

namespace fs = std::filesystem;

// Looks at the path itself and does not follow a link, so a dangling link counts as present. A
// status that fails for another reason, such as a folder that may not be read, gives a type other
// than not_found and so counts as present too.
bool absent(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

// The folders of one of libgit2's search paths (system, per-user), as it
// looks attribute files up in them.
std::optional<std::string> search_path(git_config_level_t level) {
  // None means the search path could not be read, while an empty text means there are no folders
  // to look in. The caller treats the two differently.
  git_buf buf = GIT_BUF_INIT;
  if (git_libgit2_opts(GIT_OPT_GET_SEARCH_PATH, level, &buf) < 0) return std::nullopt;
  std::string text = buf.ptr ? std::string(buf.ptr, buf.size) : std::string();
  git_buf_dispose(&buf);
  return text;
}

// True when no folder of the search path holds a file of that name.
bool none_in_search_path(git_config_level_t level, const char* name) {
  const auto folders = search_path(level);
  if (!folders) return false;
  std::size_t start = 0;
  while (start <= folders->size()) {
    // The min turns npos into the text's end for the last folder; without it, end + 1 would wrap
    // to 0 and the loop would start again. With ':' as separator, "/a:/b" gives "/a" (0 to 2),
    // then "/b" (3 to 5), and start = 6 ends the loop.
    const auto end = std::min(folders->find(GIT_PATH_LIST_SEPARATOR, start), folders->size());
    const std::string folder = folders->substr(start, end - start);
    if (!folder.empty() && !absent(fs::path(folder) / name)) return false;
    start = end + 1;
  }
  return true;
}

// The per-user attributes file: "core.attributesfile" when set, else the
// one in the per-user git folder.
bool no_user_attributes(git_repository* repo) {
  git_config* raw = nullptr;
  if (git_repository_config_snapshot(&raw, repo) < 0) return false;
  const Config config(raw);
  git_buf buf = GIT_BUF_INIT;
  // Only "not found" leads on to the per-user folder; another error answers false. A setting that
  // is present but empty names no file and counts as absent.
  const int found = git_config_get_path(&buf, config.get(), "core.attributesfile");
  if (found == 0) {
    const std::string path(buf.ptr, buf.size);
    git_buf_dispose(&buf);
    return path.empty() || absent(path);
  }
  git_buf_dispose(&buf);
  if (found != GIT_ENOTFOUND) return false;
  return none_in_search_path(GIT_CONFIG_LEVEL_XDG, "attributes");
}

bool no_info_attributes(git_repository* repo) {
  git_buf buf = GIT_BUF_INIT;
  if (git_repository_item_path(&buf, repo, GIT_REPOSITORY_ITEM_INFO) < 0) return false;
  const fs::path info(std::string(buf.ptr, buf.size));
  git_buf_dispose(&buf);
  return absent(info / "attributes");
}

// libgit2 resolves each path's folder to its real path before it walks up to
// the working tree's root: through a link the walk would differ.
bool workdir_is_real(const fs::path& workdir) {
  char real[PATH_MAX];
  if (!::realpath(workdir.c_str(), real)) return false;
  // Appending "" gives both sides a trailing separator, so "/x/repo" and "/x/repo/" compare equal.
  return fs::path(real) / "" == workdir / "";
}

bool root_file_is_zelts(const fs::path& workdir) {
  const auto path = workdir / ".gitattributes";
  std::error_code ec;
  // A link is refused even when its target holds the right content, since only the link's own type
  // is looked at.
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return false;
  const auto text = read_file(path);
  return text && *text == kGitattributes;
}

bool index_holds_only_zelts(git_repository* repo) {
  git_index* raw = nullptr;
  if (git_repository_index(&raw, repo) < 0) return false;
  const Index index(raw);
  // Walking by position also visits the entries of an unsettled conflict, which a lookup by path
  // at stage 0 would miss.
  for (std::size_t i = 0, n = git_index_entrycount(index.get()); i < n; ++i) {
    const git_index_entry* entry = git_index_get_byindex(index.get(), i);
    const std::string_view path = entry->path;
    if (path == ".gitattributes" ? !is_zelt_attributes_blob(entry->id) : is_nested_attributes_file(path))
      return false;
  }
  return true;
}

bool index_has_root_attributes(git_repository* repo) {
  git_index* raw = nullptr;
  // Failure answers true here, unlike in the other helpers: the caller takes true as the reason to
  // refuse.
  if (git_repository_index(&raw, repo) < 0) return true;
  const Index index(raw);
  return git_index_get_bypath(index.get(), ".gitattributes", 0) != nullptr;
}

// `root` is the folder's path within the tree and empty at the top level, so the root's own file
// passes. The negative result ends the walk and makes git_tree_walk return non-zero.
int stop_at_nested_attributes(const char* root, const git_tree_entry* entry, void* /*payload*/) {
  return *root && std::string_view(git_tree_entry_name(entry)) == ".gitattributes" ? -1 : 0;
}

bool tree_keeps_zelts(git_repository* repo, const git_tree* tree) {
  const git_tree_entry* root = git_tree_entry_byname(tree, ".gitattributes");
  // A root file in the tree must match in content and be a plain, non-executable blob. When the
  // tree has none, an index that still holds one means the checkout would delete the file and with
  // it the "-text" rule.
  if (root ? !is_zelt_attributes_blob(*git_tree_entry_id(root)) || git_tree_entry_filemode(root) != GIT_FILEMODE_BLOB
           : index_has_root_attributes(repo))
    return false;
  return git_tree_walk(tree, GIT_TREEWALK_PRE, stop_at_nested_attributes, nullptr) == 0;
}

}  // namespace

bool checkout_keeps_zelt_attributes(git_repository* repo, const git_tree* tree) {
  return only_zelt_attributes(repo) && tree_keeps_zelts(repo, tree);
}

// "a/.gitattributes" matches; ".gitattributes" and "a/x.gitattributes" do not, because the slash
// is part of the suffix.
bool is_nested_attributes_file(std::string_view path) { return path.ends_with("/.gitattributes"); }

bool is_zelt_attributes_blob(const git_oid& id) {
  // Hashed once, on first use, so that later calls compare ids and read no blob.
  static const git_oid zelts = [] {
    git_oid oid{};
    git_odb_hash(&oid, kGitattributes.data(), kGitattributes.size(), GIT_OBJECT_BLOB);
    return oid;
  }();
  return git_oid_equal(&id, &zelts) != 0;
}

bool only_zelt_attributes(git_repository* repo) {
  const char* workdir = git_repository_workdir(repo);
  if (!workdir) return false;
  const fs::path root(workdir);
  // The system's file is named "gitattributes", the per-user one "attributes", hence the different
  // names passed to the same search.
  return workdir_is_real(root) && root_file_is_zelts(root) && index_holds_only_zelts(repo) &&
         no_info_attributes(repo) && no_user_attributes(repo) &&
         none_in_search_path(GIT_CONFIG_LEVEL_SYSTEM, "gitattributes");
}

}  // namespace zelt::git_sync
