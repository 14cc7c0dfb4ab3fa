#include "support/fake_github.h"

#include "support/test_certificates.h"

namespace zelt::testing {

FakeGithub::FakeGithub() : server_(TestHttpServer::Options{.https = true}) {
  answer_token(TestHttpAnswer{
      .body = R"({"access_token":"ghu_renewed","token_type":"bearer","expires_in":28800,)"
              R"("refresh_token":"ghr_renewed","refresh_token_expires_in":15897600})"});
}

HostsConfig FakeGithub::hosts() const {
  HostsConfig hosts;
  hosts.github_web = server_.origin() + "/";
  hosts.github_api = server_.origin();
  hosts.ca_file = test_certificates().ca_file;
  return hosts;
}

AppConfig FakeGithub::config() const {
  AppConfig config;
  config.hosts = hosts();
  return config;
}

std::string FakeGithub::web(const std::string& path) const { return server_.origin() + "/" + path; }

void FakeGithub::answer_token(TestHttpAnswer answer) { server_.serve(kTokenPath, std::move(answer)); }

std::vector<RecordedRequest> FakeGithub::token_requests() const {
  std::vector<RecordedRequest> out;
  for (auto& r : server_.requests())
    if (r.path == kTokenPath) out.push_back(r);
  return out;
}

}  // namespace zelt::testing
