#pragma once
// What every fetch and push needs of the hosts setting: the certificate
// authority libgit2 checks servers against, and the limits of its connections.
#include <filesystem>

#include "core/config.h"
#include "git_sync/remote/git_stream.h"

namespace zelt::git_sync {

struct GitNetwork {
  std::filesystem::path ca_file;  // empty: the system's bundle
  GitStreamLimits limits;
};

inline GitNetwork git_network(const HostsConfig& hosts) {
  return GitNetwork{hosts.ca_file, GitStreamLimits{hosts.git_connect_limit, hosts.git_idle_limit}};
}

}  // namespace zelt::git_sync
