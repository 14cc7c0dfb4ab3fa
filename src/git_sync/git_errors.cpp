/*
 * Chooses the sentence a person reads for a failed git operation. last_git_error takes libgit2's
 * recorded error, first looks at what the streams noted about the connection, and otherwise hands
 * class, code and message to describe_git_error. The two predicates at the end recognise errors by
 * their wording, so changing a sentence here can change how callers react.
 */
#include "git_sync/git_errors.h"

#include <git2.h>

#include <fmt/format.h>

#include "git_sync/remote/git_stream.h"

namespace zelt::git_sync {

namespace {

bool mentions(std::string_view message, std::string_view number) {
  return message.find(number) != std::string_view::npos;
}

}  // namespace

AppError describe_git_error(int klass, int code, std::string_view message) {
  // Certificate and sign-in codes are tested before the network and HTTP classes, so an HTTP error
  // with code GIT_EAUTH gets the authentication sentence.
  if (klass == GIT_ERROR_SSL || code == GIT_ECERTIFICATE)
    return AppError::other(fmt::format(
        "The server's certificate was rejected ({}). On a company network that inspects TLS, ask your "
        "administrator for the certificate Zelt should trust.",
        message));
  if (code == GIT_EAUTH)
    return AppError::other(
        fmt::format("Authentication failed ({}). Check the token, and the user name this host expects.", message));
  if (klass == GIT_ERROR_NET) return AppError::other(fmt::format("Could not reach the repository ({}).", message));
  if (klass == GIT_ERROR_HTTP) {
    // The status is looked for in the message text. With "unexpected http status code: 403" the
    // credentials sentence is chosen; a 500 falls through to the unreachable one.
    if (mentions(message, "401") || mentions(message, "403"))
      return AppError::other(
          fmt::format("The repository refused the credentials ({}). Check the token and its scopes.", message));
    if (mentions(message, "404"))
      return AppError::other(fmt::format(
          "No access to the repository: the repository was not found ({}). Check the URL; a private repository "
          "answers 404 to a sign-in it does not admit.",
          message));
    return AppError::other(fmt::format("Could not reach the repository ({}).", message));
  }
  // Other classes, our callbacks' own included, keep their message unchanged.
  return AppError::other(std::string(message));
}

AppError describe_certificate_mismatch(std::string_view host, std::string_view message) {
  return AppError::other(fmt::format(
      "The server's certificate does not name {} ({}). Check the repository's address; if it is right, the server "
      "needs a certificate that lists {}.",
      host, message, host));
}

AppError describe_old_tls_version(std::string_view host, std::string_view message) {
  return AppError::other(fmt::format(
      "The server {} speaks only an old version of TLS, older than 1.2, which Zelt does not accept ({}). Ask its "
      "administrator to turn on TLS 1.2 or 1.3.",
      host, message));
}

AppError last_git_error(int code) {
  const git_error* error = git_error_last();
  // libgit2 may have recorded nothing, and the message must not be read through a null pointer.
  if (!error || !error->message) return describe_git_error(GIT_ERROR_NONE, code, "an unknown git error occurred");
  // The most specific cause goes first: a noted name mismatch would otherwise end in the general
  // certificate sentence.
  if (error->klass == GIT_ERROR_SSL || code == GIT_ECERTIFICATE)
    if (auto host = noted_certificate_mismatch()) return describe_certificate_mismatch(*host, error->message);
  if (error->klass == GIT_ERROR_SSL && code != GIT_ECERTIFICATE) {
    // Passing the network class instead of SSL keeps a dropped socket from being reported as a
    // rejected certificate.
    if (auto failure = noted_stream_failure()) return describe_git_error(GIT_ERROR_NET, code, *failure);
    if (auto host = noted_old_tls_version()) return describe_old_tls_version(*host, error->message);
  }
  return describe_git_error(error->klass, code, error->message);
}

bool is_no_access_error(const AppError& error) {
  // Must match the opening words of the 404 sentence in describe_git_error.
  return std::string_view(error.display()).starts_with("No access to the repository");
}

int is_already_running_error(const std::optional<AppError>& error) {
  if (!error) return 2;
  return error->display().find("already running") != std::string::npos ? 1 : 0;
}

}  // namespace zelt::git_sync
