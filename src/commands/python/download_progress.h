#pragma once
// When a download has come far enough for another progress event: each time
// more than 1,000,000 bytes of one file arrived since its last event.
#include <cstdint>

namespace zelt::python {

class DownloadProgress {
 public:
  // Counts a piece; true when an event is due (the count starts again).
  bool add(std::uint64_t bytes) {
    since_event_ += bytes;
    if (since_event_ <= kEventBytes) return false;
    since_event_ = 0;
    return true;
  }

 private:
  static constexpr std::uint64_t kEventBytes = 1'000'000;
  std::uint64_t since_event_ = 0;
};

}  // namespace zelt::python
