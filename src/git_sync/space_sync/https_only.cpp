/*
 * Judges a remote by its text alone, before a token is used: returning means the sync may go on,
 * and each refusal is an AppError whose sentence the user gets to read.
 */
#include "git_sync/space_sync/https_only.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kHttpsOnly = "Zelt syncs over https only";

}  // namespace

void require_https_remote(std::string_view remote) {
  const std::string address = ascii_lower(trim_white_space(remote));
  if (address.starts_with("http://"))
    throw AppError::other(fmt::format("{}: this space's address starts with http://, which would send its token "
                                      "unprotected. Connect it to the https:// address in the sync card.",
                                      kHttpsOnly));
  if (address.starts_with("https://")) {
    // Stored before addresses were read one way: the token kept for it must
    // not go to a server hidden in it.
    if (!read_web_remote(remote))
      throw AppError::other(
          "This space's repository address could be read as naming a second server, so Zelt does not sync it. "
          "Change it in the sync card to the repository's plain https:// address.");
    return;
  }
  // Reached by whatever has neither prefix, an empty remote included.
  throw AppError::other(fmt::format("{}: this space still syncs through a shared folder, which Zelt no longer "
                                    "supports. Connect it to GitLab or GitHub in the sync card.",
                                    kHttpsOnly));
}

}  // namespace zelt::git_sync
