/*
 * Turns HTML into a paginated PDF by way of a hidden window. The HTML goes into a temporary page,
 * which is opened, given time to typeset, measured and printed as one tall PDF. repaginate_pdf
 * then cuts that by the measured layout, and the result is written to args.path. The window's
 * label ties all the host calls together. A page that never reports ready or gives no measurements
 * is still exported, while a window that fails to open or an empty PDF ends the export with an
 * error.
 */
#include "commands/pdf/export_pdf_native.h"

#include <chrono>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "commands/files/document_records.h"
#include "commands/pdf/export_page.h"
#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/web_view_host.h"
#include "documents/pdf_export/export_scripts.h"
#include "documents/pdf_export/page_layout.h"
#include "documents/pdf_export/repaginate.h"

namespace zelt::commands {

namespace {

using namespace std::chrono_literals;
using namespace pdf_export;

constexpr auto kSettle = 900ms;
// Checked only before a round: one begun just under 10 s can still wait 2 s for its answer and
// pause 250 ms, so the waits can reach about 12.25 s.
constexpr auto kReadinessTotal = 10s;
constexpr auto kReadinessAnswer = 2s;
constexpr auto kReadinessPause = 250ms;
constexpr auto kMeasureAnswer = 5s;
constexpr auto kPdfAnswer = 20s;
constexpr int kWindowWidth = 820;
constexpr int kWindowHeight = 1160;

std::string export_window_label() {
  std::string hex;
  for (char c : new_uuid())
    if (c != '-') hex += c;
  return "zelt-pdf-" + hex;
}

// The export window and its page go whatever the outcome.
struct OpenView {
  platform::WebViewHost& host;
  std::string label;
  bool open = true;
  // Clearing open first makes a second call do nothing, so the destructor may follow an explicit
  // close. Exceptions stop here because one leaving the destructor would end the program.
  void close() {
    if (!open) return;
    open = false;
    try {
      host.close_view(label);
    } catch (const std::exception&) {
    }
  }
  ~OpenView() { close(); }
};

// Returns in the same way whether the page is done, the script fails, an answer is late or the
// time is up: the export goes on with the page as it stands.
void wait_for_typesetting(Core& core, platform::WebViewHost& host, const std::string& label) {
  const auto start = core.clock().monotonic_now();
  while (core.clock().monotonic_now() - start < kReadinessTotal) {
    std::shared_ptr<platform::OneAnswer> answer;
    try {
      answer = host.evaluate_text(label, std::string(kReadinessScript));
    } catch (const std::exception&) {
      return;
    }
    std::optional<std::string> state = answer->wait_for(kReadinessAnswer);
    if (!state || *state == "done") return;
    if (core.clock().wait_for(kReadinessPause, core.shutdown())) return;
  }
}

Layout measure(platform::WebViewHost& host, const std::string& label) {
  std::shared_ptr<platform::OneAnswer> answer;
  try {
    answer = host.evaluate_text(label, std::string(kMeasuringScript));
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("measure: {}", e.what()));
  }
  std::optional<std::string> text = answer->wait_for(kMeasureAnswer);
  // A late or unreadable answer gives an empty Layout; only a failing evaluate_text call is an
  // error.
  if (!text) return {};
  return parse_layout(*text).value_or(Layout{});
}

}  // namespace

Json export_pdf_native(CallContext& ctx) {
  auto args = ctx.args<ExportPdfArgs>();
  Core& core = ctx.core();
  platform::WebViewHost* host = platform::web_view_host_of(core.hidden_windows());

  // Optional, so that the page can be made inside run_blocking and deleted early by reset.
  std::optional<ExportPage> page;
  core.run_blocking([&] { page.emplace(args.html); });
  const std::string address = page->address();
  if (!host) throw AppError::other(fmt::format("window: {}", platform::kNoWindow));

  platform::HiddenWindowSpec spec;
  spec.label = export_window_label();
  spec.address = address;
  spec.title = "Zelt PDF export";
  spec.width = kWindowWidth;
  spec.height = kWindowHeight;
  spec.private_browsing = true;
  // The exported HTML may hold other people's text: its page may go nowhere else.
  spec.filter = [address](std::string_view asked) { return asked == address; };
  // Copied before spec is moved away, since the later host calls need the label.
  const std::string label = spec.label;
  try {
    host->open_view(std::move(spec));
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("window: {}", e.what()));
  }
  // Declared after page, so that on an exception the window closes before its file is deleted.
  OpenView view{*host, label};

  core.clock().wait_for(kSettle, core.shutdown());
  wait_for_typesetting(core, *host, label);
  const Layout layout = measure(*host, label);
  std::shared_ptr<platform::OneAnswer> pdf_answer;
  try {
    pdf_answer = host->page_pdf(label);
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("webview: {}", e.what()));
  }
  std::optional<std::string> tall = pdf_answer->wait_for(kPdfAnswer);
  // The tall PDF is in memory now, so window and page can go before the cutting starts.
  view.close();
  page.reset();
  if (!tall || tall->empty()) throw AppError::other("PDF generation returned no data");

  std::string out = core.run_blocking([&] { return repaginate_pdf(*tall, layout); });
  core.run_blocking([&] { write_file_truncating(args.path, out, FinalLink::Follow); });
  core.log().debug(kPdfLogTarget, "export_pdf_native: {} ({} bytes)", args.path, out.size());
  return nullptr;
}

}  // namespace zelt::commands
