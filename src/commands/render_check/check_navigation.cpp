/*
 * Decides for each navigation of a check window whether it may go ahead, and picks the page's
 * report out of those that go to the report host. An accepted report goes through the slot to the
 * waiting call.
 */
#include "commands/render_check/check_navigation.h"

#include <fmt/format.h>

#include "core/form_urlencoded.h"
#include "core/report_hosts.h"
#include "core/url.h"

namespace zelt::render_check {

void ReportSlot::deliver(ReportMessage message) {
  std::optional<std::promise<ReportMessage>> sender;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock, so of two reports at once a single one gets the promise; setting a
    // promise twice would throw. The value is sent after the lock is released.
    sender.swap(sender_);
  }
  if (sender) sender->set_value(std::move(message));
}

namespace {

void take_report(const CheckNavigation& check, const UrlParts& url) {
  FormPairs pairs = read_form_pairs(url.query.value_or(""));
  const std::string* token = last_form_value(pairs, "t");
  // A missing or wrong token leaves the sender in place, so the right report can still arrive.
  if (!token || *token != check.token) return;
  const std::string* report = last_form_value(pairs, "r");
  if (!report) return;
  // 65,536 bytes still pass. A longer report uses up the sender with a refusal, so the caller gets
  // an error instead of waiting; 70,000 bytes are named as 68 KB.
  if (report->size() > kMaxReportBytes) {
    check.slot->deliver({true, fmt::format("the page sent a report of {} KB, more than a check can produce",
                                           report->size() / 1024)});
    return;
  }
  check.slot->deliver({false, *report});
}

// The query is not compared, so an address matches whatever its pairs are.
bool same_document(const UrlParts& a, std::string_view address) {
  auto b = parse_url(address);
  return b && a.scheme == b->scheme && a.host == b->host && a.path == b->path;
}

}  // namespace

bool on_check_navigation(const CheckNavigation& check, std::string_view address) {
  auto url = parse_url(address);
  if (!url) return false;
  if (url->host && *url->host == kRenderCheckReportHost) {
    take_report(check, *url);
    return false;  // the host page stays loaded
  }
  if (url->scheme == "about" || url->scheme == "data" || url->scheme == "blob") return true;
  return same_document(*url, check.host_address) || same_document(*url, check.page_address);
}

}  // namespace zelt::render_check
