#pragma once
// The core's HTTP client: each exchange goes to the client the core was given;
// a failure's details (the HTTP library's own words, which the error a person
// reads no longer carries) go to the core's log, named by the server's host.
#include <memory>

#include "core/http_client.h"
#include "core/log.h"

namespace zelt {

class LoggedHttpClient : public platform::HttpClient {
 public:
  LoggedHttpClient(std::shared_ptr<platform::HttpClient> inner, Logger& log) : inner_(std::move(inner)), log_(log) {}
  platform::HttpResponse send(const platform::HttpRequest& request) override;

 private:
  std::shared_ptr<platform::HttpClient> inner_;
  Logger& log_;
};

}  // namespace zelt
