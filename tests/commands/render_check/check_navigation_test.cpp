/*
 * Drives on_check_navigation, which decides whether a check's window may go to an address and
 * picks the page's report out of addresses on the report host. make_check builds a check with a
 * fresh slot, a test takes the slot's future, and an accepted report arrives through that future
 * as a ReportMessage. A report address is itself never allowed as a navigation: the filter reads
 * it and answers false.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "commands/render_check/check_addresses.h"
#include "commands/render_check/check_navigation.h"
#include "core/form_urlencoded.h"
#include "core/report_hosts.h"

namespace zelt::render_check {
namespace {

constexpr const char* kToken = "tok-1";

CheckNavigation make_check() {
  CheckNavigation check;
  check.token = kToken;
  // Built before the host address, which carries it whole in its p value.
  check.page_address = percent_encode_component("/d/html-preview/check-1.html", {{"v", kToken}});
  check.host_address =
      percent_encode_component("/d/html-preview/check-host.html", {{"t", kToken}, {"p", check.page_address}});
  check.slot = std::make_shared<ReportSlot>();
  return check;
}

std::string report_address(const std::string& query) {
  return "https://" + std::string(kRenderCheckReportHost) + "/report?" + query;
}

// Looks without waiting, so a report that was not delivered gives nullopt instead of hanging the
// test. The get uses the future up, so call this once for each future.
std::optional<ReportMessage> received(std::future<ReportMessage>& f) {
  if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
  return f.get();
}

TEST(CheckNavigationTest, WhereTheWindowMayGo) {
  CheckNavigation check = make_check();
  struct Case {
    std::string address;
    bool allowed;
  };
  // Asset addresses must match the host and path of the check's own two pages. The blank, srcdoc,
  // data and blob forms pass, and text that does not parse as an address is refused.
  const Case cases[] = {
      {check.host_address, true},
      {check.page_address, true},
      {"asset://localhost/%2Fd%2Fhtml-preview%2Fcheck-1.html?v=other#x", true},  // query and fragment not compared
      {"about:blank", true},
      {"about:srcdoc", true},
      {"data:text/html;base64,PGI+eDwvYj4=", true},
      {"blob:asset://localhost/123", true},
      {"https://example.com/", false},
      {"asset://localhost/%2Fd%2Fhtml-preview%2Fcheck-2.html", false},
      {"asset://otherhost/%2Fd%2Fhtml-preview%2Fcheck-1.html", false},
      {"zelt-app://localhost/index.html", false},
      {"file:///d/html-preview/check-1.html", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(on_check_navigation(check, c.address), c.allowed) << c.address;
}

TEST(CheckNavigationTest, TheLastTokenAndReportWinAndOnlyTheFirstAcceptedReportIsDelivered) {
  struct Case {
    std::string query;
    std::optional<std::string> delivered;
  };
  // An empty r is delivered as empty text, while a missing r delivers nothing. Tokens are compared
  // with their case, and a plus sign decodes to a space.
  const Case cases[] = {
      {"t=tok-1&r=%7B%7D", "{}"},
      {"t=wrong&r=x&t=tok-1", "x"},
      {"t=tok-1&r=first&r=last", "last"},
      {"t=tok-1&r=a+b", "a b"},
      {"t=tok-1&r=", ""},
      {"t=tok-1&t=wrong&r=x", std::nullopt},
      {"t=TOK-1&r=x", std::nullopt},
      {"r=x", std::nullopt},
      {"t=tok-1", std::nullopt},
  };
  for (const auto& c : cases) {
    // A slot delivers only once, so each row needs a check of its own.
    CheckNavigation check = make_check();
    auto future = check.slot->receiver();
    EXPECT_FALSE(on_check_navigation(check, report_address(c.query))) << c.query;
    auto got = received(future);
    ASSERT_EQ(got.has_value(), c.delivered.has_value()) << c.query;
    if (got) {
      EXPECT_FALSE(got->refused);
      EXPECT_EQ(got->text, *c.delivered);
    }
  }
  // The report host counts on any scheme and port; a second report is dropped.
  CheckNavigation check = make_check();
  auto future = check.slot->receiver();
  std::string host(kRenderCheckReportHost);
  EXPECT_FALSE(on_check_navigation(check, "http://" + host + ":81/else?t=tok-1&r=one"));
  EXPECT_FALSE(on_check_navigation(check, report_address("t=tok-1&r=two")));
  EXPECT_EQ(future.get().text, "one");
}

TEST(CheckNavigationTest, AReportOverSixtyFourKilobytesIsRefused) {
  struct Case {
    std::size_t bytes;
    std::optional<std::string> refusal;
  };
  // The limit of 65536 bytes is itself accepted. The sentence gives whole kilobytes rounded down:
  // 65537 / 1024 is 64 and 200000 / 1024 is 195.
  const Case cases[] = {
      {65536, std::nullopt},
      {65537, "the page sent a report of 64 KB, more than a check can produce"},
      {200000, "the page sent a report of 195 KB, more than a check can produce"},
  };
  for (const auto& c : cases) {
    CheckNavigation check = make_check();
    auto future = check.slot->receiver();
    std::string report(c.bytes, 'x');
    EXPECT_FALSE(on_check_navigation(check, report_address(write_form_pairs({{"t", kToken}, {"r", report}}))));
    // A refusal comes through the same future, with the sentence in place of the report, so the
    // waiting side hears of it at once.
    ReportMessage got = future.get();
    EXPECT_EQ(got.refused, c.refusal.has_value()) << c.bytes;
    EXPECT_EQ(got.text, c.refusal.value_or(report)) << c.bytes;
  }
}

TEST(CheckNavigationTest, ASlotDestroyedUnusedClosesTheChannel) {
  auto slot = std::make_shared<ReportSlot>();
  auto future = slot->receiver();
  // Drops the only owner. The waiting side then gets an exception instead of waiting for a report
  // that can no longer come.
  slot.reset();
  EXPECT_THROW(future.get(), std::future_error);
}

}  // namespace
}  // namespace zelt::render_check
