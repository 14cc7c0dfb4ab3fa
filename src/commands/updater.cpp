/*
 * Checks a given feed for a newer release and installs the one that was found. The two commands
 * are joined by HeldUpdate, a state kept in the core: the check puts its result there and the
 * install takes it from there. A check therefore has to come first, and the install accepts
 * neither a feed nor a version from the caller.
 */
#include "commands/updater.h"

#include "commands/updater_state.h"
#include "core/error.h"
#include "core/url.h"
#include "core/utf8_text.h"
#include "platform/updater/release_feed.h"
#include "platform/updater/self_updater.h"

namespace zelt {

namespace {

// A missing date or note becomes null, so the page finds the same four keys for every release.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Json update_info_json(const platform::Release& release) {
  return Json{{"version", release.version},
              {"current_version", release.current_version},
              {"date", optional_text(release.date)},
              {"body", optional_text(release.notes)}};
}

std::string checked_feed_address(std::string_view given) {
  const std::string_view feed = trim_white_space(given);
  auto url = parse_url(feed);
  if (!url) throw AppError::other("The update feed is not an address.");
  if (!platform::is_allowed_update_address(feed)) throw AppError::other("The update feed must be an https address.");
  // Only the ending of the path counts, and in lower case: "beta.json" passes, "latest.JSON" does
  // not.
  if (!url->path.ends_with(".json"))
    throw AppError::other("The update feed must point at a latest.json file.");
  // Gives the address as the parser writes it, not the text as typed.
  return url->href();
}

namespace commands {

Json update_check(CallContext& ctx) {
  auto feed = checked_feed_address(ctx.key<std::string>("feed"));
  Core& core = ctx.core();
  platform::SelfUpdater updater(core.http(), platform::updater_settings(core.config(), {feed}));
  auto release = updater.check();
  // A check that finds nothing newer also forgets an earlier find.
  core.state<HeldUpdate>().replace(release);
  return release ? update_info_json(*release) : Json(nullptr);
}

Json update_install(CallContext& ctx) {
  Core& core = ctx.core();
  // The release is taken before the download begins, not once it has succeeded.
  auto release = core.state<HeldUpdate>().take();
  if (!release) throw AppError::other("No update is waiting: check for updates first.");
  // No feed is needed here, because the release is already at hand and no check is made.
  platform::SelfUpdater updater(core.http(), platform::updater_settings(core.config(), {}));
  updater.download_and_install(*release);
  return Json(nullptr);
}

}  // namespace commands

}  // namespace zelt
