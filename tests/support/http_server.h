#pragma once
// A real HTTP or HTTPS server on a loopback address (random port) answering by
// path, for any method, and recording every request it receives. HTTPS uses
// the test process's own certificate authority (support/test_certificates.h).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_certificates.h"

namespace httplib {
class Server;
struct Response;
}

namespace zelt::testing {

using TestHeaders = std::vector<std::pair<std::string, std::string>>;

// One piece of a streamed answer: written as soon as its wait is over.
struct TestHttpPiece {
  std::chrono::milliseconds wait{0};
  std::string bytes;
};

// What a route answers.
struct TestHttpAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  TestHeaders headers;
  // Waited before answering (a slow server).
  std::chrono::milliseconds delay{0};
  // When set, the body goes out one byte at a time with this wait before
  // each (a server that trickles its answer). The server compresses JSON and
  // text for clients that accept it, which holds the bytes back: give such an
  // answer another content type.
  std::chrono::milliseconds byte_gap{0};
  // Announces the whole body but sends only its first bytes, then closes the
  // connection (a download that breaks off).
  std::optional<std::size_t> cut_after;
  // When not empty, the body goes out as these pieces (chunked, each at once
  // after its wait) in place of `body`. Give such an answer a content type
  // the server does not compress ("text/event-stream").
  std::vector<TestHttpPiece> pieces;
  // After the pieces, the connection is dropped without ending the body.
  bool drop_after_pieces = false;
  // When not zero, the body is this many zero bytes in place of `body`, made
  // as they go out (a large download that costs the server no memory). Give
  // it a content type the server does not compress.
  std::uint64_t zeros = 0;
};

// One request as the server received it.
struct RecordedRequest {
  std::string method;
  std::string target;  // the raw request target: path and query as sent
  std::string path;
  TestHeaders headers;
  std::string body;
  // The first value of a header, the name compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

class TestHttpServer {
 public:
  struct Options {
    bool https = false;
    // Any address of 127.0.0.0/8 that the test certificate names (127.0.0.1, 127.0.0.2).
    std::string address = "127.0.0.1";
    // Another certificate and key for HTTPS than those the test authority signed.
    std::optional<TestCertificates> certificates;
    // The port to listen on; 0 takes any free one. A server started again on
    // the port of one that stopped stands for the same server coming back.
    int port = 0;
  };

  TestHttpServer();
  explicit TestHttpServer(Options options);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Answers `path` with this status and body from now on (any method).
  void serve(const std::string& path, std::string body, int status = 200,
             std::string content_type = "application/json");
  void serve(const std::string& path, TestHttpAnswer answer);
  // Answers `path` with whatever the handler makes of each request.
  void handle(const std::string& path, std::function<TestHttpAnswer(const RecordedRequest&)> handler);
  // Answers `path` with a redirect (302 unless told) to `location`.
  void redirect(const std::string& path, std::string location, int status = 302);

  // Records the request and gives what its route answers (404 without one),
  // for a listener of another server that passes this one's routes on. The
  // answer's waits and pieces are left to that listener.
  TestHttpAnswer respond(const RecordedRequest& request);

  // "http(s)://<address>:<port>" and that followed by `path`.
  std::string origin() const;
  std::string url(std::string_view path) const;
  int port() const { return port_; }
  // How many requests reached `path`.
  int hits(const std::string& path) const;
  // Every request so far, in arrival order.
  std::vector<RecordedRequest> requests() const;
  // How many answers are waiting right now (a `delay` or a piece's wait). The
  // waits end early when the server stops.
  int waiting() const;
  // How many streamed answers found that the client had closed the connection.
  int abandoned() const;

 private:
  using Handler = std::function<TestHttpAnswer(const RecordedRequest&)>;
  void answer(const RecordedRequest& request, httplib::Response& response);
  // Waits `d`, or less when the server stops.
  void pause(std::chrono::milliseconds d);

  Options options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> routes_;
  std::map<std::string, int> hits_;
  std::vector<RecordedRequest> requests_;
  std::condition_variable stop_wait_;
  bool stopping_ = false;
  int waiting_ = 0;
  int abandoned_ = 0;
};

// A port on 127.0.0.1 that is bound but never listens: connecting is refused,
// and no other test can take the port while this lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  // "http://127.0.0.1:<port><path>".
  std::string url(std::string_view path) const;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace zelt::testing
