/*
 * Keeps the windows in a vector in the order they were added and searches it from the front by
 * label or by view. Since add refuses a used label, a label names at most one window.
 */
#include "shell/window_registry.h"

#include <algorithm>

namespace zelt::shell {

bool WindowRegistry::add(WebWindow window) {
  if (find(window.label)) return false;
  windows_.push_back(std::move(window));
  return true;
}

void WindowRegistry::remove(const std::string& label) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const WebWindow& w) { return w.label == label; }),
                 windows_.end());
}

// The pointer leads into the vector, so it must not be kept across an add or remove.
const WebWindow* WindowRegistry::find(const std::string& label) const {
  for (const auto& w : windows_)
    if (w.label == label) return &w;
  return nullptr;
}

std::string WindowRegistry::label_of(WebKitWebView* view) const {
  for (const auto& w : windows_)
    if (w.view == view) return w.label;
  return {};
}

std::vector<std::string> WindowRegistry::labels() const {
  std::vector<std::string> out;
  for (const auto& w : windows_) out.push_back(w.label);
  return out;
}

}  // namespace zelt::shell
