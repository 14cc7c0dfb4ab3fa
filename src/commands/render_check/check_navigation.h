#pragma once
// The navigation filter of one check window. The page's report arrives as a
// navigation to the sentinel report host: the filter takes it from the address
// and refuses the navigation, so nothing leaves the computer.
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::render_check {

inline constexpr std::size_t kMaxReportBytes = 65536;

// What the filter hands the waiting call: the report text, or a refusal.
struct ReportMessage {
  bool refused = false;
  std::string text;
};

// A one-shot sender shared by the waiting call's channel and the filter: the
// first accepted report takes it. Destroying the slot with the sender still in
// it breaks the channel, which the waiting call reads as "no report".
class ReportSlot {
 public:
  std::future<ReportMessage> receiver() { return sender_->get_future(); }
  // Sends through the sender if it is still there; later messages are dropped.
  void deliver(ReportMessage message);

 private:
  std::mutex mutex_;
  std::optional<std::promise<ReportMessage>> sender_{std::in_place};
};

struct CheckNavigation {
  std::string token;
  std::string host_address;
  std::string page_address;
  std::shared_ptr<ReportSlot> slot;
};

// True lets the navigation go ahead.
bool on_check_navigation(const CheckNavigation& check, std::string_view address);

}  // namespace zelt::render_check
