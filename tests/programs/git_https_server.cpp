// Serves the bare repositories of a folder over HTTPS on 127.0.0.1, for trying
// the sync by hand: `zeltctl --ca-file <the CA written here>` trusts it.
//
//   git_https_server --root DIR [--port N] [--token T] [--ca FILE] [--stall-once]
//                    [--address 127.0.0.1|::1] [--ip-only-certificate]
//                    [--github LOGIN [--log FILE]]
//
// --ip-only-certificate serves a certificate that names the loopback
// addresses as IP entries only (no DNS entry), as an ordinary certificate for
// an address does; by default they are named both ways.
//
// With --github the server is also GitHub for the account LOGIN (give its
// address as zeltctl's --github-web and --github-api): the device-flow sign-in
// is confirmed at the second poll and hands out the --token value, so git
// accepts it; repositories made through the API land in DIR; every request
// to GitHub's routes is written to the --log file, one line each. Every
// repository in DIR (made ones too) lists LOGIN as its admin.
//
// The first line printed is the base address; it serves until stopped.
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "support/git_https_server.h"
#include "support/github_git_origin.h"
#include "support/test_certificates.h"

namespace {

using zelt::testing::RecordedRequest;

int usage() {
  std::cerr << "usage: git_https_server --root DIR [--port N] [--token T] [--ca FILE] [--stall-once]\n"
               "                        [--address 127.0.0.1|::1] [--ip-only-certificate]\n"
               "                        [--github LOGIN [--log FILE]]\n";
  return 2;
}

// Writes the requests not written yet: method, target and, for GitHub's own
// routes, the body.
void write_new_requests(const std::vector<RecordedRequest>& requests, std::size_t& written, std::ofstream& log) {
  for (; written < requests.size(); ++written) {
    const auto& r = requests[written];
    log << r.method << " " << r.target;
    if (!r.body.empty()) log << " " << r.body;
    log << "\n";
  }
  log.flush();
}

// Serves the member routes of every "{owner}/{name}.git" in the folder not
// served yet, with the login as its admin.
void serve_new_teams(zelt::testing::GithubGitOrigin& origin, const std::filesystem::path& root,
                     const std::string& login, std::set<std::string>& served) {
  auto& github = origin.github();
  std::error_code ec;
  for (const auto& owner : std::filesystem::directory_iterator(root, ec)) {
    std::error_code inner;
    for (const auto& repo : std::filesystem::directory_iterator(owner.path(), inner)) {
      const auto name = repo.path().filename().string();
      if (!name.ends_with(".git")) continue;
      const auto owner_name = owner.path().filename().string();
      const auto repo_name = name.substr(0, name.size() - 4);
      const std::string full_name = owner_name + "/" + repo_name;
      if (!served.insert(full_name).second) continue;
      // As a made repository answers, so that finding it again still gives its clone_url.
      github.server().serve("/repos/" + full_name,
                            zelt::dump_compact(zelt::Json{{"name", repo_name},
                                                          {"full_name", full_name},
                                                          {"private", true},
                                                          {"clone_url", origin.origin() + "/" + full_name + ".git"}}));
      github.grant(owner_name, repo_name, login, "admin");
      github.serve_collaborators(owner_name, repo_name,
                                 {zelt::testing::FakeGithub::collaborator(login, "", "admin")});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  zelt::testing::GitHttpsServer::Options options;
  std::filesystem::path ca_out;
  std::filesystem::path log_file;
  std::string github_login;
  bool stall_once = false;
  bool ip_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const bool has_value = i + 1 < argc;
    if (name == "--stall-once") stall_once = true;
    else if (name == "--ip-only-certificate") ip_only = true;
    else if (name == "--address" && has_value) options.address = argv[++i];
    else if (name == "--root" && has_value) options.root = argv[++i];
    else if (name == "--port" && has_value) options.port = std::atoi(argv[++i]);
    else if (name == "--token" && has_value) options.token = argv[++i];
    else if (name == "--ca" && has_value) ca_out = argv[++i];
    else if (name == "--github" && has_value) github_login = argv[++i];
    else if (name == "--log" && has_value) log_file = argv[++i];
    else return usage();
  }
  if (options.root.empty()) return usage();
  if (github_login.empty() && !log_file.empty()) return usage();
  if (!github_login.empty() && (options.port != 0 || stall_once || ip_only || options.address != "127.0.0.1"))
    return usage();
  options.root = std::filesystem::absolute(options.root);

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    const auto& certs = zelt::testing::test_certificates();
    if (!ca_out.empty()) std::filesystem::copy_file(certs.ca_file, ca_out,
                                                    std::filesystem::copy_options::overwrite_existing);
    if (ip_only) {
      const auto& pair = zelt::testing::ip_only_certificate();
      options.cert_file = pair.cert_file;
      options.key_file = pair.key_file;
    }
    std::unique_ptr<zelt::testing::GitHttpsServer> server;
    std::unique_ptr<zelt::testing::GithubGitOrigin> github;
    if (github_login.empty()) {
      server = std::make_unique<zelt::testing::GitHttpsServer>(options);
      if (stall_once) server->stall_next();
      std::cout << server->origin() << std::endl;
    } else {
      using Grant = zelt::testing::FakeGithub::DeviceGrant;
      github = std::make_unique<zelt::testing::GithubGitOrigin>(options.root, options.token);
      github->github().sign_in_as(github_login);
      github->github().script_device_grant({Grant::Pending, Grant::Ok}, options.token);
      std::cout << github->origin() << std::endl;
    }
    std::ofstream log;
    if (!log_file.empty()) log.open(log_file, std::ios::app);
    std::size_t written = 0;
    std::set<std::string> served;
    const timespec tick{0, 100'000'000};
    for (;;) {
      if (github) serve_new_teams(*github, options.root, github_login, served);
      const int signal = sigtimedwait(&stop_signals, nullptr, &tick);
      if (log.is_open()) write_new_requests(github->github().requests(), written, log);
      if (signal > 0) break;
    }
  } catch (const std::exception& e) {
    std::cerr << "git_https_server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
