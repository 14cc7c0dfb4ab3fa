#pragma once
// Git over HTTPS on a loopback address for tests and for people trying the
// sync: Debian git's `git http-backend` run as CGI for the bare repositories
// of a folder, behind Basic authentication for one token, with switches for
// the failures a real host can give (an HTTP status, a redirect elsewhere, a
// first request left unanswered). Every request is recorded without its body.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/http_server.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zelt::testing {

class GitHttpsServer {
 public:
  struct Options {
    std::filesystem::path root;      // the folder of bare repositories
    std::string token;               // empty: no sign-in asked
    std::string address = "127.0.0.1";  // or "::1"
    int port = 0;                    // 0: any free port
    // The certificate and key served; empty: the test authority's server pair.
    std::filesystem::path cert_file;
    std::filesystem::path key_file;
  };

  explicit GitHttpsServer(Options options);
  ~GitHttpsServer();
  GitHttpsServer(const GitHttpsServer&) = delete;
  GitHttpsServer& operator=(const GitHttpsServer&) = delete;

  // Every request from now on answers this status (401 with a Basic challenge).
  void answer_status(int status);
  // Every request from now on is redirected (302) to the same target at `origin`.
  void redirect_to(std::string origin);
  // The next request is left unanswered until the server stops, or until
  // release_stalled, which has it served as the switches then say.
  void stall_next();
  void release_stalled();
  // The next push (git-receive-pack) is taken by the backend, which moves the
  // branch, and then its connection is closed without an answer: a push killed
  // after its data reached the server.
  void lose_next_push_answer();
  // Back to serving the repositories.
  void serve_normally();
  // From now on only this token signs in (any other gets 401, as a host does
  // for a token it revoked); empty: no sign-in asked.
  void accept_token(std::string token);
  // A path outside git's protocol (a host's own routes beside its
  // repositories, such as a token endpoint) answers this from now on, whatever
  // the switches above say.
  void serve(const std::string& path, TestHttpAnswer answer);
  // Every other request outside git's protocol (any method) goes to this
  // handler, whatever the switches say, its body included, so that another fake's routes share this
  // origin; the handler's none closes the connection without an answer.
  using Passer = std::function<std::optional<TestHttpAnswer>(const RecordedRequest&)>;
  void pass_others_to(Passer passer);

  // "https://<address>:<port>" and that followed by "/" and `path`.
  std::string origin() const;
  std::string url(std::string_view path) const;
  int port() const { return port_; }
  std::vector<RecordedRequest> requests() const;
  // How many requests carried an Authorization header, and the user names of
  // the Basic ones.
  int authorized_requests() const;
  std::vector<std::string> basic_users() const;

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  void run_backend(const httplib::Request& req, httplib::Response& res, const std::string& user);

  Options options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  bool stall_ = false;
  bool lose_push_answer_ = false;
  int releases_ = 0;
  std::optional<int> status_;
  std::optional<std::string> redirect_;
  std::map<std::string, TestHttpAnswer> routes_;
  Passer passer_;
  std::vector<RecordedRequest> requests_;
};

// A port on 127.0.0.1 that accepts connections and then either never answers,
// closes each one after its first bytes (a TLS handshake cut short), or
// answers the handshake offering TLS 1.1 at most (a server too old to update).
class SilentPort {
 public:
  enum class Behaviour { NeverAnswer, CloseAfterFirstBytes, OldTlsOnly };
  explicit SilentPort(Behaviour behaviour);
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  std::string url(std::string_view path) const;
  // Connections accepted so far.
  int accepted() const;

 private:
  Behaviour behaviour_;
  int fd_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<int> held_;
  int accepted_ = 0;
};

}  // namespace zelt::testing
