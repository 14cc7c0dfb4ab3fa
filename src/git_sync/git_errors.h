#pragma once
// The sentences a person reads when a git operation fails: libgit2's class and
// code choose one for the failures a person can act on (certificate, sign-in,
// network, HTTP); any other failure keeps libgit2's own message.
#include <string_view>

#include "core/error.h"

namespace zelt::git_sync {

// AppError Other with the sentence for a libgit2 error of that class (a
// git_error_t) and code (a git_error_code), {} in each sentence being libgit2's
// message.
AppError describe_git_error(int klass, int code, std::string_view message);

// `describe_git_error` of the error libgit2 recorded for the calling thread's
// last failed call, which returned `code`.
AppError last_git_error(int code);

}  // namespace zelt::git_sync
