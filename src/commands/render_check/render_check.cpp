/*
 * Runs one render check from start to end: it checks the arguments, puts the host page beside the
 * check page, opens a hidden window on it and waits for the report. The token ties the parts
 * together, as it is in both addresses, in the filter and in the window's label. The report comes
 * back through a future whose sender belongs to the window's filter. The window is destroyed
 * before the outcome is turned into an answer or an error.
 */
#include "commands/render_check/render_check.h"

#include <filesystem>
#include <future>
#include <string>

#include <fmt/format.h>

#include "commands/render_check/check_addresses.h"
#include "commands/render_check/check_host_page.h"
#include "commands/render_check/check_navigation.h"
#include "commands/render_check/check_rules.h"
#include "core/error.h"
#include "core/files.h"

namespace zelt::commands {

using namespace render_check;

Json render_check_run(CallContext& ctx) {
  const auto file_name = ctx.key<std::string>("fileName");
  const auto token = ctx.key<std::string>("token");
  const auto width = ctx.key<double>("width");
  const auto timeout_ms = ctx.key<std::uint64_t>("timeoutMs");
  Core& core = ctx.core();

  // Must come before the name is joined to the folder: the rule admits no separators, so the path
  // stays inside "html-preview".
  if (!is_check_file_name(file_name)) throw AppError::other(fmt::format("not a check page: {}", file_name));
  if (!is_check_token(token)) throw AppError::other("bad token");
  std::filesystem::path data_dir;
  try {
    data_dir = core.paths().app_data_dir();
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  const auto folder = data_dir / "html-preview";
  const auto page = folder / file_name;
  const auto host = folder / kCheckHostFileName;
  core.run_blocking([&] {
    // With an error code the test does not throw; a file that cannot be examined reads as no check
    // page.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec)) throw AppError::other(fmt::format("no check page {}", file_name));
    ensure_check_host(host);
  });

  CheckNavigation check;
  check.token = token;
  // Built first, because the host page's address carries it as "p"; there it is encoded a second
  // time, as a form value.
  check.page_address = percent_encode_component(path_text(page), {{"v", token}});
  check.host_address = percent_encode_component(path_text(host), {{"t", token}, {"p", check.page_address}});
  check.slot = std::make_shared<ReportSlot>();
  // Taken before the check moves into the filter below, which leaves no slot here to ask.
  std::future<ReportMessage> report = check.slot->receiver();

  platform::HiddenWindowSpec spec;
  spec.label = fmt::format("render-check-{}", token);
  spec.address = check.host_address;
  spec.title = "Zelt render check";
  spec.width = check_window_width(width);
  spec.height = kCheckHeight;
  spec.private_browsing = true;
  // The filter alone owns the slot: when the window goes, the channel closes.
  spec.filter = [check = std::move(check)](std::string_view address) { return on_check_navigation(check, address); };
  try {
    core.hidden_windows().open(std::move(spec));
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }

  std::optional<ReportMessage> message;
  // On a timeout the message stays empty, the same as when the window goes without a report; both
  // answer null.
  if (report.wait_for(check_wait(timeout_ms)) == std::future_status::ready) {
    try {
      message = report.get();
    } catch (const std::future_error&) {
      // The window was destroyed before it reported ("main" closed).
    }
  }
  // Done before the message is looked at, so a refused report does not leave the window open. A
  // failure is dropped, since the outcome is already settled.
  try {
    core.hidden_windows().destroy(fmt::format("render-check-{}", token));
  } catch (const std::exception&) {
  }
  if (!message) return Json();
  if (message->refused) throw AppError::other(message->text);
  return Json(message->text);
}

}  // namespace zelt::commands
