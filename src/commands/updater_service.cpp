/*
 * Runs the self-updater over the endpoints in the program's own config and reports an install to
 * the page as events. The check stores its result in HeldUpdate, the state that update_check fills
 * too, and the install takes the release from there, so it throws when no check has found one.
 * Progress arrives as running totals and is sent on as the size of each new piece.
 */
#include "commands/updater_service.h"

#include <charconv>
#include <string_view>

#include "commands/updater.h"
#include "commands/updater_state.h"
#include "core/error.h"
#include "platform/updater/self_updater.h"

namespace zelt {

namespace {

constexpr std::string_view kChannel = "__CHANNEL__:";

platform::SelfUpdater default_updater(Core& core) {
  return platform::SelfUpdater(core.http(), platform::updater_settings(core.config(), core.config().updater.endpoints));
}

}  // namespace

std::optional<std::uint64_t> channel_id_of(const Json& argument) {
  if (!argument.is_string()) return std::nullopt;
  const std::string& text = argument.get_ref<const std::string&>();
  // The text must be longer than the prefix, so a prefix with nothing after it gives no id.
  if (text.size() <= kChannel.size() || text.compare(0, kChannel.size(), kChannel) != 0) return std::nullopt;
  std::uint64_t id = 0;
  const char* last = text.data() + text.size();
  auto r = std::from_chars(text.data() + kChannel.size(), last, id);
  // The number must fill the rest of the text: "42" gives 42, while "42x" stops early, "-1" does
  // not parse and a value beyond 64 bits overflows, and these give none.
  if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
  return id;
}

Json updater_service_feed(Core& core) {
  const auto& endpoints = core.config().updater.endpoints;
  return endpoints.empty() ? Json(nullptr) : Json(endpoints.front());
}

Json updater_service_check(Core& core) {
  // Without endpoints this returns before HeldUpdate is touched, so a release held already stays.
  if (core.config().updater.endpoints.empty()) return Json(nullptr);
  auto release = default_updater(core).check();
  core.state<HeldUpdate>().replace(release);
  return release ? update_info_json(*release) : Json(nullptr);
}

void updater_service_install(Core& core, std::optional<std::uint64_t> channel_id) {
  auto release = core.state<HeldUpdate>().take();
  if (!release) throw AppError::other("No update is waiting: check for updates first.");
  // Without a channel the messages are dropped and the install runs the same.
  auto send = [&](const Json& message) {
    if (channel_id) core.events().send_channel(*channel_id, message);
  };
  bool started = false;
  std::uint64_t sent = 0;
  auto progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
    if (!started) {
      started = true;
      send(Json{{"event", "Started"}, {"data", {{"contentLength", total ? Json(*total) : Json(nullptr)}}}});
    }
    // Totals of 0, 400, 400 and 1000 send "Started" once, then pieces of 400 and 600; a total that
    // has not grown sends nothing, which also keeps the unsigned subtraction from wrapping.
    if (received > sent) send(Json{{"event", "Progress"}, {"data", {{"chunkLength", received - sent}}}});
    sent = received;
  };
  default_updater(core).download_and_install(*release, progress, [&] { send(Json{{"event", "Finished"}}); });
}

}  // namespace zelt
