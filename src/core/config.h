#pragma once
// The application's fixed configuration. The deployment values (hosted
// service's domain, update feed, updater key) come from the build's settings.
#include <string>

#ifndef ZELT_HOSTED_DOMAIN
#define ZELT_HOSTED_DOMAIN "example.com"
#endif
#ifndef ZELT_UPDATE_ENDPOINT
#define ZELT_UPDATE_ENDPOINT ""
#endif
#ifndef ZELT_UPDATER_PUBKEY
#define ZELT_UPDATER_PUBKEY ""
#endif

namespace zelt {

struct AppConfig {
  std::string identifier = "dev.zelt.desktop";
  std::string product_name = "Zelt";
  std::string version = ZELT_VERSION;
  // The hosted service's domain: its https and wss subdomains are the only
  // outside hosts the page may reach.
  std::string hosted_domain = ZELT_HOSTED_DOMAIN;
  // The default update feed and the Base64 minisign public key releases are signed with.
  std::string update_endpoint = ZELT_UPDATE_ENDPOINT;
  std::string updater_pubkey = ZELT_UPDATER_PUBKEY;
};

}  // namespace zelt
