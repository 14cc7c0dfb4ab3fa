#include "platform/curl_transfer.h"

namespace zelt::platform {

namespace {

struct MultiHandle {
  CURLM* multi = curl_multi_init();
  CURL* easy = nullptr;
  ~MultiHandle() {
    if (easy) curl_multi_remove_handle(multi, easy);
    if (multi) curl_multi_cleanup(multi);
  }
};

// The wake-up is removed before the multi handle goes, so a late raise never
// touches a freed handle.
struct WakeRegistration {
  CancelSignal* cancel;
  WakeRegistration(CancelSignal* c, CURLM* multi) : cancel(c) {
    if (cancel) cancel->set_wake([multi] { curl_multi_wakeup(multi); });
  }
  ~WakeRegistration() {
    if (cancel) cancel->clear_wake();
  }
};

}  // namespace

TransferResult run_transfer(CURL* easy, CancelSignal* cancel) {
  if (cancel && cancel->raised()) return {CURLE_OK, true};
  MultiHandle m;
  if (!m.multi) return {CURLE_OUT_OF_MEMORY, false};
  if (curl_multi_add_handle(m.multi, easy) != CURLM_OK) return {CURLE_FAILED_INIT, false};
  m.easy = easy;
  WakeRegistration wake(cancel, m.multi);
  for (;;) {
    if (cancel && cancel->raised()) return {CURLE_OK, true};
    int running = 0;
    if (curl_multi_perform(m.multi, &running) != CURLM_OK) return {CURLE_FAILED_INIT, false};
    if (running == 0) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(m.multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) return {msg->data.result, false};
      return {CURLE_FAILED_INIT, false};
    }
    if (cancel && cancel->raised()) return {CURLE_OK, true};
    // At most a second between calls, so the progress callback (the stall
    // limit) runs as often as it does under curl_easy_perform.
    if (curl_multi_poll(m.multi, nullptr, 0, 1000, nullptr) != CURLM_OK) return {CURLE_FAILED_INIT, false};
  }
}

}  // namespace zelt::platform
