#pragma once
// Events and channel messages from the core to the page of "main", in the
// order they were sent, each as one script run on the main thread.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <webkit2/webkit2.h>

#include "core/seams.h"

namespace zelt::shell {

class WindowEventSink : public platform::EventSink {
 public:
  void emit(std::string_view event, const Json& payload) override;
  void send_channel(std::uint64_t channel_id, const Json& message) override;

  // On the main thread: the view that receives (none while "main" is not open).
  void attach(WebKitWebView* view);
  void detach();

 private:
  void run_script(std::string script);

  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::uint64_t> next_index_;
  WebKitWebView* view_ = nullptr;  // main thread only
};

}  // namespace zelt::shell
