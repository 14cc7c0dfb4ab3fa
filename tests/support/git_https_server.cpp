/*
 * Runs two kinds of local servers for testing git clients. GitHttpsServer records each request,
 * applies the answers and faults a test has set, and hands what remains to git's own CGI backend,
 * translating its output back into an HTTP response. Tests change its settings from their own
 * thread while handlers run, so these are guarded by one mutex and copied at the start of a
 * request. SilentPort accepts TCP connections but never completes a useful exchange: it holds them
 * open, closes them early or offers only old TLS.
 */
#include "support/git_https_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/base64.h"
#include "support/test_certificates.h"
#include "sync/tree/tree_walk.h"

namespace zelt::testing {

namespace {

// Started by its full path, since execve doesn't search PATH.
constexpr const char* kBackend = "/usr/lib/git-core/git-http-backend";

std::string header_or_empty(const httplib::Request& req, const char* name) {
  return req.has_header(name) ? req.get_header_value(name) : std::string();
}

// The user and password of a Basic Authorization header.
std::optional<std::pair<std::string, std::string>> basic_credentials(const httplib::Request& req) {
  // Splits at the first colon, so a password may contain more of them: "ann:x:y" gives "ann" and
  // "x:y". Another scheme, bad base64 or a missing colon gives nothing.
  const std::string value = header_or_empty(req, "Authorization");
  if (!value.starts_with("Basic ")) return std::nullopt;
  const auto decoded = base64_decode(std::string_view(value).substr(6));
  if (!decoded) return std::nullopt;
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::pair{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

// The paths of git's smart HTTP protocol; every other path is not found.
bool is_smart_http_path(const std::string& path) {
  // Something must stand before the ending: "/a.git/info/refs" is accepted, "/info/refs" alone is
  // not.
  for (const char* end : {"/info/refs", "/git-upload-pack", "/git-receive-pack"})
    if (path.ends_with(end) && path.size() > std::strlen(end)) return true;
  return false;
}

// The status starts at 200 because a CGI program may leave out its Status header on success.
struct CgiAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Splits CGI output at the first blank line, with either CRLF or bare LF line ends. The skip value
// is the length of that separator, so the body starts right behind it.
CgiAnswer parse_cgi_output(const std::string& out) {
  CgiAnswer answer;
  std::size_t end = out.find("\r\n\r\n");
  std::size_t skip = 4;
  if (end == std::string::npos) {
    end = out.find("\n\n");
    skip = 2;
  }
  // No blank line means no valid header, as when the backend could not start and wrote nothing.
  // Whatever came out becomes the body of a 500.
  if (end == std::string::npos) {
    answer.status = 500;
    answer.body = out;
    return answer;
  }
  std::size_t pos = 0;
  while (pos < end) {
    std::size_t line_end = out.find('\n', pos);
    // The last header line ends where the blank line begins. With CRLF the next line feed lies one
    // past that point, so the end is pulled back to it.
    if (line_end == std::string::npos || line_end > end) line_end = end;
    std::string line = out.substr(pos, line_end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = line_end + 1;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // Status is a CGI convention and not an HTTP header, so it is taken out here. atoi stops at
    // the space: "404 Not Found" gives 404.
    if (name == "Status") answer.status = std::atoi(value.c_str());
    else answer.headers.emplace_back(std::move(name), std::move(value));
  }
  answer.body = out.substr(end + skip);
  return answer;
}

// Runs the backend with the environment, feeding `body` while reading its
// answer, since either side can fill a pipe.
std::string run_cgi(const std::vector<std::string>& env, const std::string& body) {
  int in[2];
  int out[2];
  // Close-on-exec matters for the write end of the input pipe: if the backend inherited it, its
  // standard input would never reach the end.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The child gets exactly these variables and inherits none from the test process. The pointers
  // lead into env, which lives until the function returns.
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    char* argv[] = {const_cast<char*>(kBackend), nullptr};
    ::execve(kBackend, argv, envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // A separate thread sends the body while this one reads. With a single thread, a large body and
  // a large answer could leave both processes waiting on full pipes. A failed write ends the loop,
  // and closing the descriptor tells the backend that the body is complete.
  std::thread writer([fd = in[1], &body] {
    std::size_t done = 0;
    while (done < body.size()) {
      const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const sync::UniqueFd reading(out[0]);
  std::string output = sync::read_all(reading.get());
  // The thread uses the caller's body by reference, so it has to end before this function returns.
  writer.join();
  // The exit status is collected but not used; a backend that failed without output shows up as a
  // 500 in parse_cgi_output.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return output;
}

}  // namespace

GitHttpsServer::GitHttpsServer(Options options) : options_(std::move(options)) {
  const TestCertificates& certs = test_certificates();
  // Certificate and key fall back to the shared test pair separately, so a test that sets one has
  // to set the matching other.
  const auto cert = options_.cert_file.empty() ? certs.cert_file : options_.cert_file;
  const auto key = options_.key_file.empty() ? certs.key_file : options_.key_file;
  auto server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  if (!server->is_valid()) throw std::runtime_error("the git HTTPS server could not load its certificate");
  server_ = std::move(server);
  // One handler for all these methods and any path keeps the order of the checks in a single
  // place, handle.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
  server_->Get(R"(.*)", handler);
  server_->Post(R"(.*)", handler);
  server_->Put(R"(.*)", handler);
  server_->Patch(R"(.*)", handler);
  server_->Delete(R"(.*)", handler);
  // Allows bodies up to 2 GiB, since a push sends its whole pack in one request.
  server_->set_payload_max_length(1ull << 31);
  // Port 0 lets the system choose a free one, and the chosen number is kept for origin().
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.address);
  } else if (server_->bind_to_port(options_.address, options_.port)) {
    port_ = options_.port;
  }
  if (port_ <= 0) throw std::runtime_error("the git HTTPS server could not bind to " + options_.address);
  // The port is bound before the thread starts, so origin() and url() are right as soon as the
  // constructor returns.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

GitHttpsServer::~GitHttpsServer() {
  {
    // A stalled request waits on released_ inside its handler. Setting the flag under the lock and
    // then notifying lets it return; otherwise shutting down would wait for it without end.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // stop() has no effect on a server that isn't listening yet, and the join would then hang. The
  // loop above waits until it is running.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

// A fixed status and a redirect exclude each other, so setting one clears the other and the last
// call counts.
void GitHttpsServer::answer_status(int status) {
  std::lock_guard lock(mutex_);
  status_ = status;
  redirect_.reset();
}

void GitHttpsServer::redirect_to(std::string origin) {
  std::lock_guard lock(mutex_);
  redirect_ = std::move(origin);
  status_.reset();
}

// Holds a single request: the first to arrive takes the flag down again, and later ones pass.
void GitHttpsServer::stall_next() {
  std::lock_guard lock(mutex_);
  stall_ = true;
}

void GitHttpsServer::release_stalled() {
  {
    std::lock_guard lock(mutex_);
    // A count and not a flag: a stalled request waits for a change from the value it saw on
    // arrival, so a release made earlier doesn't let it through.
    ++releases_;
  }
  released_.notify_all();
}

// Stays set until a push request gets past the token check; the ref listing that comes before a
// push doesn't use it up.
void GitHttpsServer::lose_next_push_answer() {
  std::lock_guard lock(mutex_);
  lose_push_answer_ = true;
}

// Clears the faults only. Fixed routes, the passer and the token stay, and a request that is
// already stalled still needs release_stalled.
void GitHttpsServer::serve_normally() {
  std::lock_guard lock(mutex_);
  status_.reset();
  redirect_.reset();
  stall_ = false;
  lose_push_answer_ = false;
}

// An empty token switches the sign-in check off.
void GitHttpsServer::accept_token(std::string token) {
  std::lock_guard lock(mutex_);
  options_.token = std::move(token);
}

// The path is compared exactly and without its query. A route comes before every other rule,
// including redirect and token, and a second call for the same path replaces the first.
void GitHttpsServer::serve(const std::string& path, TestHttpAnswer answer) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(answer);
}

void GitHttpsServer::pass_others_to(Passer passer) {
  std::lock_guard lock(mutex_);
  passer_ = std::move(passer);
}

std::string GitHttpsServer::origin() const {
  // An IPv6 address is written in brackets in a URL.
  const std::string host = options_.address.find(':') != std::string::npos ? "[" + options_.address + "]" : options_.address;
  return "https://" + host + ":" + std::to_string(port_);
}

// The path is given without a leading slash, which is added here.
std::string GitHttpsServer::url(std::string_view path) const { return origin() + "/" + std::string(path); }

// Returns a copy made under the lock, so the caller can go through it while more requests arrive.
std::vector<RecordedRequest> GitHttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts requests that carried the header at all, whether or not the credentials were accepted.
int GitHttpsServer::authorized_requests() const {
  int n = 0;
  for (const auto& r : requests())
    if (r.header("Authorization")) ++n;
  return n;
}

// One entry per request with decodable Basic credentials, in order of arrival, so a user who sends
// several appears several times.
std::vector<std::string> GitHttpsServer::basic_users() const {
  std::vector<std::string> users;
  for (const auto& r : requests()) {
    const auto value = r.header("Authorization");
    if (!value || !value->starts_with("Basic ")) continue;
    const auto decoded = base64_decode(std::string_view(*value).substr(6));
    if (decoded) users.push_back(decoded->substr(0, decoded->find(':')));
  }
  return users;
}

// The order of the checks is the contract: route, passer for non-git paths, redirect, fixed
// status, not found, token, backend. Settings are copied under the lock, which is then released,
// so a slow passer or backend doesn't hold up other requests or the test.
void GitHttpsServer::handle(const httplib::Request& req, httplib::Response& res) {
  std::optional<int> status;
  std::optional<std::string> redirect;
  std::optional<TestHttpAnswer> route;
  Passer passer;
  std::string token;
  bool lose_answer = false;
  {
    std::unique_lock lock(mutex_);
    // Recorded before any stall, so a test can see that the request has arrived while it is still
    // held. The body is left out of the record.
    RecordedRequest recorded{req.method, req.target, req.path, {}, {}};
    for (const auto& [name, value] : req.headers) recorded.headers.emplace_back(name, value);
    requests_.push_back(std::move(recorded));
    if (stall_) {
      stall_ = false;
      // The wait gives up the lock, so the test can still change settings. They are read after it,
      // and what was set during the stall applies to this request.
      const int releases = releases_;
      released_.wait(lock, [&] { return stopping_ || releases_ != releases; });
      if (stopping_) return;
    }
    if (auto it = routes_.find(req.path); it != routes_.end()) route = it->second;
    passer = passer_;
    status = status_;
    redirect = redirect_;
    token = options_.token;
  }
  if (route) {
    res.status = route->status;
    for (const auto& [name, value] : route->headers) res.set_header(name, value);
    res.set_content(route->body, route->content_type);
    return;
  }
  // Stands before the redirect and status checks, so with a passer set those two affect git paths
  // only.
  if (!is_smart_http_path(req.path) && passer) {
    // Unlike the recorded copy, this one carries the body, which the passer may need for its
    // answer.
    RecordedRequest passed{req.method, req.target, req.path, {}, req.body};
    for (const auto& [name, value] : req.headers) passed.headers.emplace_back(name, value);
    const auto answer = passer(passed);
    if (!answer) {
      // Announces 64 bytes and then fails to deliver them, so the client sees a connection broken
      // off in the middle of an answer.
      res.set_content_provider(64, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) {
        return false;
      });
      return;
    }
    res.status = answer->status;
    for (const auto& [name, value] : answer->headers) res.set_header(name, value);
    res.set_content(answer->body, answer->content_type);
    return;
  }
  if (redirect) {
    res.status = 302;
    // The target keeps its query, so "/a.git/info/refs?service=git-upload-pack" arrives whole at
    // the other origin.
    res.set_header("Location", *redirect + req.target);
    return;
  }
  if (status) {
    res.status = *status;
    // A 401 has to name the scheme, or the client doesn't know how to sign in.
    if (*status == 401) res.set_header("WWW-Authenticate", "Basic realm=\"git\"");
    res.set_content("refused", "text/plain");
    return;
  }
  if (!is_smart_http_path(req.path)) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  std::string user = "anonymous";
  if (!token.empty()) {
    const auto credentials = basic_credentials(req);
    // Only the password is compared with the token; any user name will do.
    if (!credentials || credentials->second != token) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"git\"");
      res.set_content("sign in", "text/plain");
      return;
    }
    // The backend treats an empty REMOTE_USER as nobody signed in, so a blank name is replaced.
    user = credentials->first.empty() ? "git" : credentials->first;
  }
  if (req.path.ends_with("/git-receive-pack")) {
    std::lock_guard lock(mutex_);
    // Reads and clears the flag in one step under the lock, so just one push loses its answer even
    // if two arrive together.
    lose_answer = std::exchange(lose_push_answer_, false);
  }
  run_backend(req, res, user);
  // The backend has already run, so the push has taken effect in the repository and only its
  // answer is lost. The response is reset first to drop the headers and body set by run_backend.
  if (lose_answer) {
    res = httplib::Response();
    res.set_content_provider(64, "application/x-git-receive-pack-result",
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
  }
}

void GitHttpsServer::run_backend(const httplib::Request& req, httplib::Response& res, const std::string& user) {
  // CGI wants path and query apart: "/a.git/info/refs?service=x" gives that path as PATH_INFO and
  // "service=x" as QUERY_STRING.
  const auto query = req.target.find('?');
  // GIT_HTTP_EXPORT_ALL serves repositories that lack git's export marker file. GIT_PROTOCOL
  // passes on the protocol version the client asks for, and REMOTE_USER makes the request count as
  // signed in.
  std::vector<std::string> env = {
      "GIT_PROJECT_ROOT=" + options_.root.string(),
      "GIT_HTTP_EXPORT_ALL=1",
      "GIT_CONFIG_GLOBAL=/dev/null",
      "GIT_CONFIG_NOSYSTEM=1",
      "PATH=/usr/bin:/bin",
      "PATH_INFO=" + req.path,
      "QUERY_STRING=" + (query == std::string::npos ? std::string() : req.target.substr(query + 1)),
      "REQUEST_METHOD=" + req.method,
      "CONTENT_TYPE=" + header_or_empty(req, "Content-Type"),
      // httplib has taken any chunked transfer apart: this is the body's own length.
      "CONTENT_LENGTH=" + std::to_string(req.body.size()),
      "HTTP_CONTENT_ENCODING=" + header_or_empty(req, "Content-Encoding"),
      "GIT_PROTOCOL=" + header_or_empty(req, "Git-Protocol"),
      "REMOTE_USER=" + user,
      "REMOTE_ADDR=127.0.0.1",
  };
  const CgiAnswer answer = parse_cgi_output(run_cgi(env, req.body));
  res.status = answer.status;
  std::string content_type = "application/octet-stream";
  for (const auto& [name, value] : answer.headers) {
    // The content type is kept aside because set_content takes it with the body. The backend's
    // length is dropped, since httplib writes its own and the header would appear twice.
    if (name == "Content-Type") content_type = value;
    else if (name != "Content-Length") res.set_header(name, value);
  }
  res.set_content(answer.body, content_type);
}

namespace {

// One TLS handshake as a server that knows nothing newer than TLS 1.1 (which
// OpenSSL allows only at security level 0), with the test authority's certificate.
void answer_with_old_tls(int client) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context) return;
  SSL_CTX_set_security_level(context, 0);
  SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
  SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
  SSL_CTX_set_cipher_list(context, "DEFAULT@SECLEVEL=0");
  const TestCertificates& pair = test_certificates();
  // Stays null unless the certificate and key load, because the condition below stops at the first
  // step that fails. The cleanup tests it for that reason.
  SSL* ssl = nullptr;
  if (SSL_CTX_use_certificate_file(context, pair.cert_file.c_str(), SSL_FILETYPE_PEM) == 1 &&
      SSL_CTX_use_PrivateKey_file(context, pair.key_file.c_str(), SSL_FILETYPE_PEM) == 1 &&
      (ssl = SSL_new(context)) != nullptr && SSL_set_fd(ssl, client) == 1)
    (void)SSL_accept(ssl);
  // Freeing the session leaves the socket open, because SSL_set_fd doesn't hand over ownership;
  // the caller closes it.
  if (ssl) SSL_free(ssl);
  SSL_CTX_free(context);
  // OpenSSL's error queue belongs to the thread, so a failed handshake must not leave entries for
  // the next connection.
  ERR_clear_error();
}

}  // namespace

SilentPort::SilentPort(Behaviour behaviour) : behaviour_(behaviour) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The address has port 0, so bind picks a free port and getsockname writes the real number back
  // into addr. The chain stops at the first failing call.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("no silent port could be opened on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    for (;;) {
      // Watches the listening socket together with the wake pipe, because a plain accept would
      // block and the destructor could not end the thread.
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      // Checked before accepting, so shutdown wins even when clients are waiting.
      if (fds[1].revents) return;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Held to the end of the round, so accepted() can wait while a connection is being dealt
      // with.
      std::lock_guard lock(mutex_);
      ++accepted_;
      if (behaviour_ == Behaviour::OldTlsOnly) {
        answer_with_old_tls(client);
        ::close(client);
      } else if (behaviour_ == Behaviour::CloseAfterFirstBytes) {
        char buffer[512];
        pollfd p{client, POLLIN, 0};
        // Waits up to 5 seconds for the client's opening bytes, so the close normally comes after
        // its handshake has begun. A silent client is closed as well.
        if (::poll(&p, 1, 5000) > 0) (void)::read(client, buffer, sizeof buffer);
        ::close(client);
      } else {
        // Kept open without a reply until the destructor, so the client has to rely on its own
        // timeout.
        held_.push_back(client);
      }
    }
  });
}

SilentPort::~SilentPort() {
  (void)::write(wake_[1], "x", 1);
  // The byte written above wakes the poll. The descriptors are closed after the join, when the
  // thread no longer uses them.
  if (thread_.joinable()) thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

// An https address, so the client starts a TLS handshake, which is the stage where each behaviour
// takes effect.
std::string SilentPort::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

int SilentPort::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

}  // namespace zelt::testing
