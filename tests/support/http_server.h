#pragma once
// A real HTTP server on 127.0.0.1 (random port) serving fixed answers by path.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace zelt::testing {

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Answers GET `path` with this status and body from now on.
  void serve(const std::string& path, std::string body, int status = 200,
             std::string content_type = "application/json");
  // Answers GET `path` with a redirect to `location`.
  void redirect(const std::string& path, std::string location);
  // "http://127.0.0.1:<port><path>".
  std::string url(std::string_view path) const;
  int port() const { return port_; }
  // How many requests reached `path`.
  int hits(const std::string& path) const;

 private:
  struct Route {
    int status = 200;
    std::string body;
    std::string content_type;
    std::string location;
  };
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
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

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace zelt::testing
