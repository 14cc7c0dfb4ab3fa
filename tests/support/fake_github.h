#pragma once
// A fake GitHub over HTTPS on 127.0.0.1: its web address and API on one test
// server, which records every request. It serves the OAuth token endpoint;
// tests add the routes they need through server().
#include <string>
#include <vector>

#include "core/config.h"
#include "support/http_server.h"

namespace zelt::testing {

class FakeGithub {
 public:
  static constexpr const char* kTokenPath = "/login/oauth/access_token";

  FakeGithub();

  // The hosts setting pointing at this GitHub ("https://127.0.0.1:PORT/" as the
  // web address), trusting the test authority.
  HostsConfig hosts() const;
  // An app configuration with those hosts.
  AppConfig config() const;
  // "https://127.0.0.1:PORT/" + path (no leading "/").
  std::string web(const std::string& path) const;

  // What the token endpoint answers from now on (at first a renewed token).
  void answer_token(TestHttpAnswer answer);
  int token_hits() const { return server_.hits(kTokenPath); }
  std::vector<RecordedRequest> token_requests() const;

  TestHttpServer& server() { return server_; }

 private:
  TestHttpServer server_;
};

}  // namespace zelt::testing
