#pragma once
// The shell's updater service ("plugin:updater|feed", "plugin:updater|check"
// and "plugin:updater|download_and_install") over the build's own feed and key:
// the same self-updater and held release as `update_check` and `update_install`.
#include <optional>

#include "core/core.h"
#include "core/json.h"

namespace zelt {

// The update feed the running program checks, as its stamp names it (the
// record `zelt --update` reads), or null for a build without one.
Json updater_service_feed(Core& core);

// The newer release of the build's default feed as `update_info_json`
// describes it, or null. A build without a feed has no update to offer.
Json updater_service_check(Core& core);

// Downloads, verifies and installs the release the last check held. Progress
// goes to the page's channel, when given, as the events "Started"
// {contentLength}, "Progress" {chunkLength} and "Finished".
void updater_service_install(Core& core, std::optional<std::uint64_t> channel_id);

// The channel id of an "__CHANNEL__:ID" argument, or none.
std::optional<std::uint64_t> channel_id_of(const Json& argument);

}  // namespace zelt
