/*
 * Serves fixed or computed answers over HTTP or HTTPS from a background thread, and keeps a port
 * that refuses connections. The constructor's catch-all handler turns each request into a
 * RecordedRequest; respond logs it and picks the route's handler, and answer sends the result in
 * the shape its fields ask for. Routes, the log, the counters and the stop flag share mutex_,
 * since requests run on the library's threads while a test reads or changes them. Delays and the
 * waits between pieces go through pause, so that the destructor can end them early.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>

#include "core/utf8_text.h"
#include "support/test_certificates.h"

namespace zelt::testing {

namespace {

bool same_name(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

std::unique_ptr<httplib::Server> make_server(bool https, const std::optional<TestCertificates>& own) {
  if (!https) return std::make_unique<httplib::Server>();
  const TestCertificates& certs = own ? *own : test_certificates();
  auto server = std::make_unique<httplib::SSLServer>(certs.cert_file.c_str(), certs.key_file.c_str());
  if (!server->is_valid()) throw std::runtime_error("the HTTPS test server could not load its certificate");
  return server;
}

}  // namespace

// Names match in any case; of a repeated header the first value is given.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (same_name(k, name)) return v;
  return std::nullopt;
}

TestHttpServer::TestHttpServer() : TestHttpServer(Options{}) {}

TestHttpServer::TestHttpServer(Options options) : options_(std::move(options)), server_(make_server(options_.https, options_.certificates)) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded{req.method, req.target, req.path, {}, req.body};
    for (const auto& [name, value] : req.headers) recorded.headers.emplace_back(name, value);
    answer(recorded, res);
  };
  // Every method the library knows; HEAD goes with GET.
  server_->Get(R"(.*)", handler);
  server_->Post(R"(.*)", handler);
  server_->Put(R"(.*)", handler);
  server_->Patch(R"(.*)", handler);
  server_->Delete(R"(.*)", handler);
  server_->Options(R"(.*)", handler);
  // bind_to_any_port also listens, so requests wait in the queue until the loop runs.
  if (options_.port > 0) {
    if (!server_->bind_to_port(options_.address, options_.port))
      throw std::runtime_error("the test server could not bind to " + options_.address + ":" + std::to_string(options_.port));
    port_ = options_.port;
  } else {
    port_ = server_->bind_to_any_port(options_.address);
  }
  if (port_ <= 0) throw std::runtime_error("the test server could not bind to " + options_.address);
  // Started last, because the handlers and port_ are read from then on without a lock.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

TestHttpServer::~TestHttpServer() {
  {
    // Set under the lock so that a pause between checking the flag and going to sleep cannot miss
    // the wake-up and hold up the stop for its full delay.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_wait_.notify_all();
  // A stop before the loop has started would be lost.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

// Looks up by path alone, whatever the method. A request without a route is still logged and
// counted, then gets 404.
TestHttpAnswer TestHttpServer::respond(const RecordedRequest& request) {
  // Copied out so that it runs without the lock: it may call back into this server, and a route
  // replaced meanwhile does not affect it.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    ++hits_[request.path];
    requests_.push_back(request);
    auto it = routes_.find(request.path);
    if (it != routes_.end()) handler = it->second;
  }
  if (!handler) return TestHttpAnswer{.status = 404, .body = "not found", .content_type = "text/plain"};
  return handler(request);
}

// One body shape is used, the first that applies: pieces, byte_gap, zeros, cut_after, then the
// plain body.
void TestHttpServer::answer(const RecordedRequest& request, httplib::Response& res) {
  TestHttpAnswer a = respond(request);
  if (a.delay.count() > 0) pause(a.delay);
  res.status = a.status;
  for (const auto& [name, value] : a.headers) res.set_header(name.c_str(), value);
  if (!a.pieces.empty()) {
    // Shared because the callback may be copied, and the position must carry over from one call to
    // the next; each call sends one piece.
    auto next = std::make_shared<std::size_t>(0);
    res.set_chunked_content_provider(
        a.content_type, [this, pieces = a.pieces, drop = a.drop_after_pieces, next](std::size_t,
                                                                                     httplib::DataSink& sink) {
          if (*next == pieces.size()) {
            // Ends without the closing chunk, so the client sees a body cut short.
            if (drop) return false;
            sink.done();
            return true;
          }
          const TestHttpPiece& piece = pieces[(*next)++];
          if (piece.wait.count() > 0) pause(piece.wait);
          if (sink.write(piece.bytes.data(), piece.bytes.size())) return true;
          std::lock_guard lock(mutex_);
          ++abandoned_;
          return false;
        });
    return;
  }
  if (a.byte_gap.count() > 0) {
    res.set_chunked_content_provider(
        a.content_type, [body = a.body, gap = a.byte_gap](std::size_t offset, httplib::DataSink& sink) {
          // offset counts the body bytes sent so far: for "abc" the calls at 0, 1 and 2 send one
          // byte each and the call at 3 ends the body.
          if (offset >= body.size()) {
            sink.done();
            return true;
          }
          std::this_thread::sleep_for(gap);
          return sink.write(body.data() + offset, 1);
        });
    return;
  }
  if (a.zeros > 0) {
    res.set_content_provider(a.zeros, a.content_type.c_str(),
                             [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               static const std::string block(1 << 20, '\0');
                               (void)offset;
                               // length is what is still owed, so 2,500,000 zeros go out as two
                               // blocks of 1,048,576 and a last one of 402,848.
                               return sink.write(block.data(), std::min(length, block.size()));
                             });
    return;
  }
  if (a.cut_after) {
    auto body = std::make_shared<std::string>(std::move(a.body));
    // The announced length is the full body. With 10 bytes and a cut after 4, the first call sends
    // 4 and the second, at offset 4, refuses. A cut at or past the end leaves the answer whole.
    const std::size_t cut = std::min(*a.cut_after, body->size());
    res.set_content_provider(body->size(), a.content_type.c_str(),
                             [body, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset < cut) sink.write(body->data() + offset, cut - offset);
                               // Refusing the rest makes the server drop the connection.
                               return offset < cut;
                             });
    return;
  }
  res.set_content(a.body, a.content_type.c_str());
}

void TestHttpServer::serve(const std::string& path, std::string body, int status, std::string content_type) {
  TestHttpAnswer a;
  a.status = status;
  a.body = std::move(body);
  a.content_type = std::move(content_type);
  serve(path, std::move(a));
}

void TestHttpServer::serve(const std::string& path, TestHttpAnswer answer) {
  handle(path, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void TestHttpServer::handle(const std::string& path, std::function<TestHttpAnswer(const RecordedRequest&)> handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

void TestHttpServer::redirect(const std::string& path, std::string location, int status) {
  TestHttpAnswer a;
  a.status = status;
  a.content_type = "text/plain";
  a.headers = {{"Location", std::move(location)}};
  serve(path, std::move(a));
}

std::string TestHttpServer::origin() const {
  return std::string(options_.https ? "https://" : "http://") + options_.address + ":" + std::to_string(port_);
}

std::string TestHttpServer::url(std::string_view path) const { return origin() + std::string(path); }

// Returns early when the server is stopping. waiting_ is raised before the wait gives up the lock,
// so a test can see that a request is being held.
void TestHttpServer::pause(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  stop_wait_.wait_for(lock, d, [this] { return stopping_; });
  --waiting_;
}

int TestHttpServer::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

int TestHttpServer::abandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

int TestHttpServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Binds without listening: the port is taken, so no other program gets it, yet connections to it
// are refused. The port in addr stays 0, which lets the system choose one, and getsockname reads
// it back.
RefusingPort::RefusingPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no port could be reserved on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RefusingPort::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace zelt::testing
