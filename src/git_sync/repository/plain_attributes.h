#pragma once
// Whether the repository's attributes are Zelt's own ".gitattributes" and
// nothing else. Then none of libgit2's filters changes a byte between the
// working tree and the repository ("* -text" turns line-end conversion off,
// and no rule asks for "ident"), so staging and checkout may skip loading
// filters for each path, which resolves every path's real location anew.
// Anything else (another attributes file anywhere, a changed one, a working
// tree reached through a link) leaves libgit2 to apply its filters as ever.
#include <git2.h>

#include <string_view>

namespace zelt::git_sync {

// True when ".gitattributes" at the root of the working tree holds exactly
// Zelt's content, the index's entry of it (if any) is that content too, no
// other index entry is an attributes file, the repository's
// "info/attributes", the configured or per-user attributes file and the
// system's are all absent, and the working tree's path is its real path.
// Any failure to tell answers false.
bool only_zelt_attributes(git_repository* repo);

// only_zelt_attributes, and checking the tree out keeps it so: the tree's
// ".gitattributes" is Zelt's (or absent, and the index has none to remove)
// and no folder of the tree holds one. Then a checkout of it needs no filter.
bool checkout_keeps_zelt_attributes(git_repository* repo, const git_tree* tree);

// True for ".gitattributes" below the root: a file of attributes whose
// rules would apply beside Zelt's.
bool is_nested_attributes_file(std::string_view path);

// True for the blob of Zelt's ".gitattributes".
bool is_zelt_attributes_blob(const git_oid& id);

}  // namespace zelt::git_sync
