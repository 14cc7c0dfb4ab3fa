#include "core/config.h"

#include <string_view>

namespace zelt {

UpdaterConfig built_in_updater_config() {
  UpdaterConfig config;
  constexpr std::string_view feed = ZELT_UPDATE_FEED;
  if (!feed.empty()) config.endpoints.emplace_back(feed);
  config.pubkey = ZELT_UPDATE_PUBKEY;
  return config;
}

}  // namespace zelt
