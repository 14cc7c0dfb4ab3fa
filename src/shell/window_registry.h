#pragma once
// GTK has no window labels: this registry gives every web-view window of the
// application its label ("main", "python-run-3", ...).
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zelt::shell {

struct WebWindow {
  std::string label;
  GtkWidget* toplevel = nullptr;
  WebKitWebView* view = nullptr;
};

class WindowRegistry {
 public:
  // Refuses a label already in use.
  bool add(WebWindow window);
  void remove(const std::string& label);
  const WebWindow* find(const std::string& label) const;
  // The label of the window that holds this view; empty when the view is none of ours.
  std::string label_of(WebKitWebView* view) const;
  std::vector<std::string> labels() const;

 private:
  std::vector<WebWindow> windows_;
};

}  // namespace zelt::shell
