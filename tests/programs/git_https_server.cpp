// Serves the bare repositories of a folder over HTTPS on 127.0.0.1, for trying
// the sync by hand: `zeltctl --ca-file <the CA written here>` trusts it.
//
//   git_https_server --root DIR [--port N] [--token T] [--ca FILE] [--stall-once]
//
// The first line printed is the base address; it serves until stopped.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/git_https_server.h"
#include "support/test_certificates.h"

namespace {

int usage() {
  std::cerr << "usage: git_https_server --root DIR [--port N] [--token T] [--ca FILE] [--stall-once]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zelt::testing::GitHttpsServer::Options options;
  std::filesystem::path ca_out;
  bool stall_once = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const bool has_value = i + 1 < argc;
    if (name == "--stall-once") stall_once = true;
    else if (name == "--root" && has_value) options.root = argv[++i];
    else if (name == "--port" && has_value) options.port = std::atoi(argv[++i]);
    else if (name == "--token" && has_value) options.token = argv[++i];
    else if (name == "--ca" && has_value) ca_out = argv[++i];
    else return usage();
  }
  if (options.root.empty()) return usage();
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
    zelt::testing::GitHttpsServer server(options);
    if (stall_once) server.stall_next();
    std::cout << server.origin() << std::endl;
    int signal = 0;
    sigwait(&stop_signals, &signal);
  } catch (const std::exception& e) {
    std::cerr << "git_https_server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
