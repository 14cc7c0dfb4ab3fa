#pragma once
// The sentences a person reads when a git operation fails: libgit2's class and
// code choose one for the failures a person can act on (certificate, sign-in,
// network, HTTP); any other failure keeps libgit2's own message.
#include <git2.h>

#include <optional>
#include <string_view>

#include "core/error.h"

namespace zelt::git_sync {

// AppError Other with the sentence for a libgit2 error of that class (a
// git_error_t) and code (a git_error_code), {} in each sentence being libgit2's
// message.
AppError describe_git_error(int klass, int code, std::string_view message);

// A server certificate that names neither the host nor the address Zelt
// connected to: "The server's certificate does not name {host} ({message})…",
// so that the user checks the address instead of suspecting TLS inspection.
AppError describe_certificate_mismatch(std::string_view host, std::string_view message);

// A server that offers only TLS versions older than 1.2: "The server {host}
// speaks only an old version of TLS…", not a rejected certificate, since no
// certificate was looked at.
AppError describe_old_tls_version(std::string_view host, std::string_view message);

// `describe_git_error` of the error libgit2 recorded for the calling thread's
// last failed call, which returned `code`. Under TLS, a failure of the socket
// itself (noted by git_stream.h) comes back as class SSL; unless the code says
// certificate, it is described as the network failure it was. A certificate
// the TLS stream found made out for other names gets the mismatch sentence,
// a server with only old TLS versions the old-version one.
AppError last_git_error(int code);

// The error class of the texts our own callbacks fail with (the credentials'
// refusals): `describe_git_error` passes them on unchanged.
inline constexpr int kOwnGitErrorClass = GIT_ERROR_CALLBACK;

// The text begins with "No access to the repository" (the 404 sentence).
bool is_no_access_error(const AppError& error);
// 2 without an error, 1 when its text contains "already running", else 0.
int is_already_running_error(const std::optional<AppError>& error);

}  // namespace zelt::git_sync
