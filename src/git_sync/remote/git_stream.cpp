/*
 * Gives libgit2 a TCP stream with time limits that, during an operation, connects to one server
 * only. register_git_stream installs stream_new, and libgit2 then drives each socket through the
 * function pointers set there. A GitNetworkOperation puts the limits, the trust file and the
 * permitted server into a thread-local slot, so it must be alive on the thread that makes the git
 * call. Sockets are non-blocking: each step is tried first and polled only when it would block.
 * Failures are noted in the same slot and can be read until the operation ends.
 */
#include "git_sync/remote/git_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

// A server as a connection names it: the host without IPv6 brackets, in
// lower case, and the port's number.
struct Origin {
  std::string host;
  long port = 0;

  bool operator==(const Origin&) const = default;
};

std::string without_brackets(std::string_view host) {
  // `[::1]` becomes `::1`, so both ways of writing an IPv6 host compare equal.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return ascii_lower(host);
}

// The remote's server by its one reading: an address that readers could part
// on names none, so nothing connects.
std::optional<Origin> origin_of(std::string_view remote_url) {
  const auto remote = read_web_remote(remote_url);
  if (!remote) return std::nullopt;
  const long port = remote->port ? *remote->port : remote->scheme == "https" ? 443 : 80;
  return Origin{without_brackets(remote->host), port};
}

std::optional<Origin> origin_of(std::string_view host, std::string_view port) {
  long number = 0;
  for (char c : port) {
    // Testing the size before multiplying keeps `number` at 655359 or less, so a long run of
    // digits cannot overflow it.
    if (c < '0' || c > '9' || number > 65535) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return Origin{without_brackets(host), number};
}

// What one git operation allows, and what went wrong in it. Each of the three texts at the end
// keeps its first report, so a later failure does not hide the cause.
struct OperationState {
  GitStreamLimits limits;
  std::filesystem::path ca_file;
  std::optional<Origin> remote;  // none: the address names no server, so nothing connects
  std::optional<std::string> failure;
  std::optional<std::string> mismatched_host;
  std::optional<std::string> old_tls_host;
};

// One slot per thread keeps operations on different threads apart. It is null outside an
// operation, when limits fall back to their defaults and notes are dropped.
thread_local OperationState* current_operation = nullptr;
std::atomic<std::size_t> opened{0};

GitStreamLimits current_limits() { return current_operation ? current_operation->limits : GitStreamLimits{}; }

int poll_timeout(std::chrono::milliseconds limit) {
  // `poll` takes an int and waits without end on a negative one. So -5 becomes 0, which returns at
  // once, and 3000000000 becomes INT32_MAX.
  const auto ms = limit.count();
  return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms < 0 ? 0 : ms);
}

// One connection, created by stream_new and destroyed by stream_free. `fd` is -1 while no socket
// is open.
struct TimedSocket {
  git_stream parent;  // first, as libgit2 requires
  std::string host;
  std::string port;
  int fd = -1;
  GitStreamLimits limits;

  std::string where() const { return host + ":" + port; }
};

// The cast relies on `parent` lying at the very start of TimedSocket.
TimedSocket* self(git_stream* stream) { return reinterpret_cast<TimedSocket*>(stream); }

void note(std::string message) {
  if (current_operation && !current_operation->failure) current_operation->failure = std::move(message);
}

// Sets libgit2's error and notes it for the operation; -1 for the caller.
int fail(std::string message) {
  // Has to come before the move below, which may leave `message` empty.
  git_error_set_str(GIT_ERROR_NET, message.c_str());
  note(std::move(message));
  return -1;
}

// The system's words for `err` ("Connection refused") are not what a person
// reads: the failure is said of the server, with what to check.
int fail_errno(const TimedSocket& s, const char* doing, int err) {
  // `doing` is worded to run on into the server's name, as in "reading from host:443 timed out".
  switch (err) {
    case ECONNREFUSED:
      return fail(fmt::format("{} did not accept the connection; check the network connection, and that the server is "
                              "running",
                              s.where()));
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
      return fail(fmt::format("{} cannot be reached from this network; check the network connection", s.where()));
    case ETIMEDOUT:
      return fail(fmt::format("{} {} timed out; check the network connection", doing, s.where()));
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
      return fail(fmt::format("the connection to {} broke off; check the network connection and try again", s.where()));
    default:
      return fail(fmt::format("{} {} failed ({}); check the network connection and try again", doing, s.where(),
                              std::strerror(err)));
  }
}

// Waits until the socket is ready for `events`; 0 when it is, -1 (noted) otherwise.
int wait_ready(TimedSocket& s, short events, std::chrono::milliseconds limit, const char* doing) {
  for (;;) {
    pollfd p{s.fd, events, 0};
    const int n = ::poll(&p, 1, poll_timeout(limit));
    // An error or hang-up also wakes `poll` and counts as ready; the caller's next call on the
    // socket then learns what happened.
    if (n > 0) return 0;
    if (n == 0) return fail(fmt::format("{} {} timed out", doing, s.where()));
    if (errno != EINTR) return fail_errno(s, doing, errno);
  }
}

// Tries a single address. On failure `s.fd` may stay open; the loop in stream_connect or a later
// stream_close closes it.
int connect_one(TimedSocket& s, const addrinfo& ai) {
  s.fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
  if (s.fd < 0) return fail_errno(s, "connecting to", errno);
  if (::connect(s.fd, ai.ai_addr, ai.ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) return fail_errno(s, "connecting to", errno);
  if (wait_ready(s, POLLOUT, s.limits.connect, "connecting to") < 0) return -1;
  // Becoming writable only means that the attempt is over. SO_ERROR tells how it ended, for
  // example with ECONNREFUSED.
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  return err == 0 ? 0 : fail_errno(s, "connecting to", err);
}

int stream_connect(git_stream* stream) {
  TimedSocket& s = *self(stream);
  // Checked before the name lookup, so a refused server is not even resolved. With a remote on
  // port 443, port 8443 of the same host is refused too. Outside an operation no server is ruled
  // out.
  if (current_operation && (!current_operation->remote || origin_of(s.host, s.port) != current_operation->remote))
    return fail(fmt::format("the connection to {} was refused: Zelt connects only to the repository's own server, "
                            "and follows no redirect to another",
                            s.where()));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(s.host.c_str(), s.port.c_str(), &hints, &found); rc != 0)
    return fail(fmt::format("this computer could not find {} on the network; check that it is connected", s.host));
  int result = -1;
  // Addresses are tried in the order given until one connects, so an unreachable IPv6 address can
  // be followed by an IPv4 one. Each round first closes the socket of the failed try; when all
  // fail, the last result is returned.
  for (addrinfo* ai = found; ai; ai = ai->ai_next) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    result = connect_one(s, *ai);
    if (result == 0) break;
  }
  ::freeaddrinfo(found);
  return result;
}

ssize_t stream_read(git_stream* stream, void* data, size_t len) {
  TimedSocket& s = *self(stream);
  // Data already waiting is returned without a poll. The idle limit applies to each wait, not to
  // the whole transfer, so a slow but steady server is not cut off.
  for (;;) {
    const ssize_t n = ::recv(s.fd, data, len, 0);
    // An end inside TLS reaches the user as a TLS error; the note tells it apart.
    if (n == 0) note(fmt::format("the connection to {} ended early", s.where()));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return fail_errno(s, "reading from", errno);
    if (wait_ready(s, POLLIN, s.limits.idle, "reading from") < 0) return -1;
  }
}

ssize_t stream_write(git_stream* stream, const char* data, size_t len, int) {
  TimedSocket& s = *self(stream);
  size_t done = 0;
  // `send` may take only part of the data. If it takes 4096 of 10000 bytes, the next round starts
  // at byte 4096 with 5904 left, so a return without error means that all of `len` was handed
  // over.
  while (done < len) {
    // MSG_NOSIGNAL makes a closed connection come back as EPIPE; otherwise SIGPIPE would by
    // default end the process.
    const ssize_t n = ::send(s.fd, data + done, len - done, MSG_NOSIGNAL);
    if (n >= 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return fail_errno(s, "writing to", errno);
    if (wait_ready(s, POLLOUT, s.limits.idle, "writing to") < 0) return -1;
  }
  return static_cast<ssize_t>(done);
}

int stream_close(git_stream* stream) {
  TimedSocket& s = *self(stream);
  if (s.fd >= 0) ::close(s.fd);
  // Makes a repeated close do nothing. stream_free closes again after an earlier close, when the
  // same number might already belong to another open file.
  s.fd = -1;
  return 0;
}

void stream_free(git_stream* stream) {
  stream_close(stream);
  delete self(stream);
}

int stream_new(git_stream** out, const char* host, const char* port) {
  // A failed allocation gives null here and becomes an error code for libgit2. The braces zero the
  // members of `parent` that are not set below.
  auto* s = new (std::nothrow) TimedSocket{};
  if (!s) return fail("out of memory for a connection");
  s->parent.version = GIT_STREAM_VERSION;
  s->parent.connect = stream_connect;
  s->parent.read = stream_read;
  s->parent.write = stream_write;
  s->parent.close = stream_close;
  s->parent.free = stream_free;
  s->host = host;
  s->port = port;
  // Copied at creation, so the stream's later waits do not look at the operation again.
  s->limits = current_limits();
  ++opened;
  *out = &s->parent;
  return 0;
}

}  // namespace

void register_git_stream() {
  git_stream_registration registration{};
  registration.version = GIT_STREAM_VERSION;
  registration.init = stream_new;
  // Covers plain connections only; libgit2 keeps a separate registration for TLS streams.
  git_stream_register(GIT_STREAM_STANDARD, &registration);
}

GitNetworkOperation::GitNetworkOperation(GitStreamLimits limits, std::filesystem::path ca_file,
                                         std::string_view remote_url) {
  current_operation = new OperationState{limits, std::move(ca_file), origin_of(remote_url), std::nullopt, std::nullopt,
                                         std::nullopt};
}

GitNetworkOperation::~GitNetworkOperation() {
  // The notes go with the state, so whoever wants them must ask before the operation leaves its
  // scope.
  delete current_operation;
  current_operation = nullptr;
}

std::optional<std::string> noted_stream_failure() {
  return current_operation ? current_operation->failure : std::nullopt;
}

std::size_t git_streams_opened() { return opened.load(); }

// Hands out the same kind of socket without going through libgit2's registration, with the same
// limits and server check.
int open_git_socket(git_stream** out, const char* host, const char* port) { return stream_new(out, host, port); }

// An empty path means either that no file was configured or that no operation is running on this
// thread.
std::filesystem::path current_trust_file() { return current_operation ? current_operation->ca_file : std::filesystem::path(); }

void note_certificate_mismatch(std::string host) {
  // Kept apart from `failure`, so a certificate for the wrong host can be told from a network
  // fault.
  if (current_operation && !current_operation->mismatched_host) current_operation->mismatched_host = std::move(host);
}

std::optional<std::string> noted_certificate_mismatch() {
  return current_operation ? current_operation->mismatched_host : std::nullopt;
}

void note_old_tls_version(std::string host) {
  if (current_operation && !current_operation->old_tls_host) current_operation->old_tls_host = std::move(host);
}

std::optional<std::string> noted_old_tls_version() {
  return current_operation ? current_operation->old_tls_host : std::nullopt;
}

}  // namespace zelt::git_sync
