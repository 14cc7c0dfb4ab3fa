#pragma once
// The update commands: check a feed for a newer release and keep it; install
// the kept release.
#include <string_view>

#include "core/json.h"
#include "dispatch/call_context.h"
#include "platform/updater/release.h"

namespace zelt {

// `UpdateInfo`: version, current_version, date, body.
Json update_info_json(const platform::Release& release);

// The feed address checked as the front end may pass it; gives the address to
// fetch or throws the sentence for the user.
std::string checked_feed_address(std::string_view feed);

namespace commands {
Json update_check(CallContext& ctx);
Json update_install(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
