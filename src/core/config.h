#pragma once
// The application's fixed configuration. The deployment values (hosted
// service's domain, update feed, updater key) come from the build's settings.
#include <filesystem>
#include <string>
#include <vector>

#ifndef ZELT_HOSTED_DOMAIN
#define ZELT_HOSTED_DOMAIN "example.com"
#endif

namespace zelt {

struct UpdaterConfig {
  // The default update feed (one https address of latest.json); may be empty.
  std::vector<std::string> endpoints;
  // The key every release package must be signed with: Base64 of a minisign
  // public-key file (comment line and key line). Public, not a secret. Without
  // one, nothing is installed.
  std::string pubkey;
  // The folder of the installed release packages; empty: found from the running
  // program (<root>/versions/<name>/bin/zelt).
  std::filesystem::path install_dir;
};

// The feed and key this build was made with (deployment values, see README.md).
UpdaterConfig built_in_updater_config();

struct AppConfig {
  std::string identifier = "dev.zelt.desktop";
  std::string product_name = "Zelt";
  std::string version = ZELT_VERSION;
  // The hosted service's domain: its https and wss subdomains are the only
  // outside hosts the page may reach.
  std::string hosted_domain = ZELT_HOSTED_DOMAIN;
  UpdaterConfig updater = built_in_updater_config();
  // The GitHub web host (a setting of the build): its repositories share one sign-in.
  std::string github_web_host = "github.com";
};

}  // namespace zelt
