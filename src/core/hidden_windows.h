#pragma once
// Hidden web-view windows (calculations, render checks): the core asks for one
// by label and address and hears about its navigations; the shell makes it.
// A core without a shell has none, and every operation fails with one sentence.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::platform {

// Called on the main thread before every navigation of the window's page and
// its frames, with the address asked for; true lets it go ahead. It must not
// wait: it may take short locks only.
using NavigationFilter = std::function<bool(std::string_view address)>;

struct HiddenWindowSpec {
  std::string label;
  std::string address;
  std::string title;
  int width = 800;
  int height = 600;
  // No persistent web data: every window starts with an empty cache and storage.
  bool private_browsing = true;
  // Owned by the window and released when it is destroyed.
  NavigationFilter filter;
};

inline constexpr std::string_view kNoHiddenWindows = "hidden windows are not available in this process";

// Operations are called from worker threads, never from the main thread.
class HiddenWindows {
 public:
  virtual ~HiddenWindows() = default;
  // Opens the window and returns once it exists. Throws std::runtime_error with
  // the shell's sentence, among them "a window labelled {} is already open".
  virtual void open(HiddenWindowSpec spec) = 0;
  // Starts the script in the window's page without waiting for it; throws when
  // no window has the label.
  virtual void evaluate(const std::string& label, const std::string& script) = 0;
  virtual bool is_open(const std::string& label) = 0;
  // Destroys the window and returns once it is gone; an unknown label is ignored.
  virtual void destroy(const std::string& label) = 0;
  virtual std::vector<std::string> labels() = 0;
};

// A process without a shell (zeltctl without --web-view, headless tests).
class NoHiddenWindows : public HiddenWindows {
 public:
  void open(HiddenWindowSpec) override;
  void evaluate(const std::string&, const std::string&) override;
  bool is_open(const std::string&) override { return false; }
  void destroy(const std::string&) override {}
  std::vector<std::string> labels() override { return {}; }
};

}  // namespace zelt::platform
