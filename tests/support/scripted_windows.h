#pragma once
// Hidden windows that exist only as their specs, with pages scripted in C++:
// a test says what a window's page does when it opens and when a script is
// evaluated in it, and plays its navigations through the window's own filter.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/hidden_windows.h"

namespace zelt::testing {

class ScriptedWindows : public platform::HiddenWindows {
 public:
  ~ScriptedWindows() override;

  // What a page does; it may navigate at once or `later`.
  using OnOpen = std::function<void(ScriptedWindows&, const std::string& label)>;
  using OnEvaluate = std::function<void(ScriptedWindows&, const std::string& label, const std::string& script)>;
  void on_open(OnOpen page);
  void on_evaluate(OnEvaluate page);

  void open(platform::HiddenWindowSpec spec) override;
  void evaluate(const std::string& label, const std::string& script) override;
  bool is_open(const std::string& label) override;
  void destroy(const std::string& label) override;
  std::vector<std::string> labels() override;

  // A navigation of the window's page: what its filter decided (false when
  // the window is gone).
  bool navigate(const std::string& label, const std::string& address);
  // Runs `step` on a thread of its own after the delay (joined when the
  // windows go).
  void later(std::chrono::milliseconds delay, std::function<void()> step);

  // Every window ever opened (without its filter), in order, and every
  // evaluated script with its window's label.
  std::vector<platform::HiddenWindowSpec> opened();
  std::vector<std::pair<std::string, std::string>> evaluated();

 private:
  std::mutex mutex_;
  OnOpen on_open_;
  OnEvaluate on_evaluate_;
  std::map<std::string, platform::NavigationFilter> filters_;
  std::vector<platform::HiddenWindowSpec> opened_;
  std::vector<std::pair<std::string, std::string>> evaluated_;
  std::vector<std::thread> later_;
};

// The address by which a calculations page sends `message` (a JSON text).
std::string runtime_report_address(const std::string& message);

}  // namespace zelt::testing
