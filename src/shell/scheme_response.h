#pragma once
// Answers to requests of the custom URL schemes. The request is held (one
// reference) until it is answered; answering happens on the main thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace zelt::shell {

struct SchemeResponse {
  int status = 200;
  std::string body;
  // Content-Type belongs here: WebKit reads the type of a module script or a
  // WebAssembly stream from the headers.
  std::vector<std::pair<std::string, std::string>> headers;
};

// Holds a request until it is answered (from any thread; the answer is sent on the main thread).
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request);
  ~PendingRequest();
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  WebKitURISchemeRequest* get() const { return request_; }

 private:
  WebKitURISchemeRequest* request_;
};

// On the main thread.
void finish_request(WebKitURISchemeRequest* request, SchemeResponse response);
// From any thread.
void finish_later(std::shared_ptr<PendingRequest> request, SchemeResponse response);

}  // namespace zelt::shell
