#pragma once
// One libcurl transfer run to its end through the multi interface, so that a
// cancel signal raised on another thread wakes the wait at once instead of at
// libcurl's next progress call.
#include <curl/curl.h>

#include "core/cancel_signal.h"

namespace zelt::platform {

struct TransferResult {
  CURLcode code = CURLE_OK;
  // The signal ended the transfer (`code` is then meaningless).
  bool cancelled = false;
};

// Runs the configured easy handle; `cancel` may be null. A signal raised
// before the call ends it before anything is sent.
TransferResult run_transfer(CURL* easy, CancelSignal* cancel);

}  // namespace zelt::platform
