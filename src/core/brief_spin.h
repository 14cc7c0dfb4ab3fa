#pragma once
// Looking for something for a moment before sleeping on it. A short database
// call is answered within microseconds, sooner than a thread that slept on a
// futex is running again on a busy machine; so the worker pools and the
// callers that wait for their answers first look, for at most `kBriefSpin`.
#include <chrono>
#include <future>
#include <thread>

namespace zelt {

inline constexpr auto kBriefSpin = std::chrono::microseconds(50);

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Calls `ready` until it answers true or `kBriefSpin` has passed; its last answer.
template <class Ready>
bool spin_briefly_until(Ready&& ready) {
  const auto until = std::chrono::steady_clock::now() + kBriefSpin;
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (ready()) return true;
      pause_briefly();
    }
    if (std::chrono::steady_clock::now() >= until) return ready();
  }
}

// The future's value, looked for briefly before sleeping on it.
template <class T>
T get_soon(std::future<T>& future) {
  spin_briefly_until([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  return future.get();
}

}  // namespace zelt
