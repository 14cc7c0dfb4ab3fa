/*
 * Plays hidden windows as entries in a map from label to navigation filter; having an entry is
 * what makes a window open. Opening a window or evaluating a script records the request and then
 * runs the test's page callback on the caller's thread. The page reports back through navigate,
 * which puts the address to the window's filter. Callbacks and filters run with the mutex
 * released, because they may call back into this object.
 */
#include "support/scripted_windows.h"

#include <stdexcept>

#include "core/form_urlencoded.h"
#include "core/report_hosts.h"

namespace zelt::testing {

ScriptedWindows::~ScriptedWindows() {
  std::vector<std::thread> steps;
  {
    std::lock_guard lock(mutex_);
    // The threads are taken out so that the joins happen without the mutex, which a step still
    // running may need for navigate or destroy.
    steps.swap(later_);
  }
  for (auto& step : steps) step.join();
}

void ScriptedWindows::on_open(OnOpen page) {
  std::lock_guard lock(mutex_);
  on_open_ = std::move(page);
}

void ScriptedWindows::on_evaluate(OnEvaluate page) {
  std::lock_guard lock(mutex_);
  on_evaluate_ = std::move(page);
}

void ScriptedWindows::open(platform::HiddenWindowSpec spec) {
  const std::string label = spec.label;
  OnOpen page;
  {
    std::lock_guard lock(mutex_);
    if (filters_.count(label)) throw std::runtime_error("a window labelled " + label + " is already open");
    filters_[label] = std::move(spec.filter);
    // The map holds the filter from here on; clearing the moved-from member keeps its captures out
    // of the recorded spec.
    spec.filter = nullptr;
    opened_.push_back(std::move(spec));
    page = on_open_;
  }
  if (page) page(*this, label);
}

void ScriptedWindows::evaluate(const std::string& label, const std::string& script) {
  OnEvaluate page;
  {
    std::lock_guard lock(mutex_);
    if (!filters_.count(label)) throw std::runtime_error("no window is labelled " + label);
    evaluated_.emplace_back(label, script);
    page = on_evaluate_;
  }
  if (page) page(*this, label, script);
}

bool ScriptedWindows::is_open(const std::string& label) {
  std::lock_guard lock(mutex_);
  return filters_.count(label) > 0;
}

void ScriptedWindows::destroy(const std::string& label) {
  // Declared before the lock, so it is destroyed after the mutex is released: whatever the
  // filter's captures do when they go cannot deadlock here.
  platform::NavigationFilter gone;
  std::lock_guard lock(mutex_);
  auto it = filters_.find(label);
  if (it == filters_.end()) return;
  gone = std::move(it->second);
  filters_.erase(it);
}

std::vector<std::string> ScriptedWindows::labels() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [label, filter] : filters_) out.push_back(label);
  return out;
}

bool ScriptedWindows::navigate(const std::string& label, const std::string& address) {
  platform::NavigationFilter filter;
  {
    std::lock_guard lock(mutex_);
    auto it = filters_.find(label);
    if (it == filters_.end()) return false;
    // A copy, so the window can be destroyed while its filter is still deciding.
    filter = it->second;
  }
  return filter(address);
}

void ScriptedWindows::later(std::chrono::milliseconds delay, std::function<void()> step) {
  std::lock_guard lock(mutex_);
  later_.emplace_back([delay, step = std::move(step)] {
    std::this_thread::sleep_for(delay);
    step();
  });
}

std::vector<platform::HiddenWindowSpec> ScriptedWindows::opened() {
  std::lock_guard lock(mutex_);
  std::vector<platform::HiddenWindowSpec> out;
  for (const auto& spec : opened_) {
    platform::HiddenWindowSpec copy;
    copy.label = spec.label;
    copy.address = spec.address;
    copy.title = spec.title;
    copy.width = spec.width;
    copy.height = spec.height;
    copy.private_browsing = spec.private_browsing;
    out.push_back(std::move(copy));
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ScriptedWindows::evaluated() {
  std::lock_guard lock(mutex_);
  return evaluated_;
}

std::string runtime_report_address(const std::string& message) {
  return "https://" + std::string(kPythonReportHost) + "/report?" + write_form_pairs({{"r", message}});
}

}  // namespace zelt::testing
