/*
 * Looks for push buttons and text in another process's window through AT-SPI. Both public
 * functions hand a single look to a polling loop, which repeats it until it succeeds or the time
 * is up. Every look starts again at the desktop, picks the application by process id and walks its
 * tree depth first to the first match. Small owner types release the library's objects and strings
 * on each early return.
 */
#include "shell/support/accessible_tree.h"

#include <atspi/atspi.h>

#include <functional>
#include <thread>

namespace zelt::testing {

namespace {

// A reference of AT-SPI's, let go at the end of the scope.
template <typename T>
struct Held {
  T* object = nullptr;
  // Takes over the reference the caller was given without adding one, so the object must not be
  // released elsewhere.
  explicit Held(T* o) : object(o) {}
  ~Held() {
    if (object) g_object_unref(object);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

// Owns a string the library allocated; a null one reads as empty.
struct Text {
  gchar* value = nullptr;
  explicit Text(gchar* v) : value(v) {}
  ~Text() { g_free(value); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  std::string str() const { return value ? value : ""; }
};

// The process's application on the accessibility bus, read afresh (the
// library keeps what it read before, and this process runs no main loop that
// would tell it of changes).
AtspiAccessible* application_of(pid_t pid) {
  // Runs once per process and the result is kept, so after a failed start every later look gives
  // up at once.
  static const bool started = atspi_init() >= 0;
  if (!started) return nullptr;
  Held<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop.object) return nullptr;
  atspi_accessible_clear_cache(desktop.object);
  const int count = atspi_accessible_get_child_count(desktop.object, nullptr);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop.object, i, nullptr);
    if (!app) continue;
    // The match is returned with its reference, which the caller must release; the other
    // applications are released here.
    if (static_cast<pid_t>(atspi_accessible_get_process_id(app, nullptr)) == pid) {
      atspi_accessible_clear_cache(app);
      return app;
    }
    g_object_unref(app);
  }
  return nullptr;
}

// Visits the tree below `node` until `visit` answers true; whether it did.
bool find_in(AtspiAccessible* node, const std::function<bool(AtspiAccessible*)>& visit, int depth = 0) {
  if (depth > 100) return false;
  if (visit(node)) return true;
  const int count = atspi_accessible_get_child_count(node, nullptr);
  for (int i = 0; i < count; ++i) {
    Held<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, nullptr));
    // The child is released once its subtree has been walked, so a visitor must not keep the node.
    if (child.object && find_in(child.object, visit, depth + 1)) return true;
  }
  return false;
}

// Asks again every quarter second until it answers or the time is up.
template <typename Look>
auto poll(std::chrono::seconds limit, Look look) -> decltype(look()) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Looking comes before the clock, so even a limit of zero gets one look.
    if (auto answer = look()) return answer;
    if (std::chrono::steady_clock::now() >= end) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

std::optional<ScreenPoint> find_button(pid_t pid, const std::string& name) {
  Held<AtspiAccessible> app(application_of(pid));
  if (!app.object) return std::nullopt;
  std::optional<ScreenPoint> found;
  find_in(app.object, [&](AtspiAccessible* node) {
    if (atspi_accessible_get_role(node, nullptr) != ATSPI_ROLE_PUSH_BUTTON) return false;
    const std::string label = Text(atspi_accessible_get_name(node, nullptr)).str();
    // "Save" matches "Save" and "Save the note", but not "Saved".
    if (label != name && !label.starts_with(name + " ")) return false;
    Held<AtspiComponent> component(atspi_accessible_get_component_iface(node));
    if (!component.object) return false;
    AtspiRect* box = atspi_component_get_extents(component.object, ATSPI_COORD_TYPE_SCREEN, nullptr);
    if (!box) return false;
    // A button without a size is passed over and the search continues. With x 100 and width 40 the
    // centre is 120.
    if (box->width > 0 && box->height > 0) found = ScreenPoint{box->x + box->width / 2, box->y + box->height / 2};
    g_free(box);
    return found.has_value();
  });
  return found;
}

bool shows_text(pid_t pid, const std::string& text) {
  Held<AtspiAccessible> app(application_of(pid));
  if (!app.object) return false;
  return find_in(app.object, [&](AtspiAccessible* node) {
    Held<AtspiText> shown(atspi_accessible_get_text_iface(node));
    if (!shown.object) return false;
    const int length = atspi_text_get_character_count(shown.object, nullptr);
    // Each node is searched separately, so text split across two nodes is not found.
    return Text(atspi_text_get_text(shown.object, 0, length, nullptr)).str().find(text) != std::string::npos;
  });
}

}  // namespace

std::optional<ScreenPoint> wait_for_button(pid_t pid, const std::string& name, std::chrono::seconds limit) {
  return poll(limit, [&] { return find_button(pid, name); });
}

bool wait_for_text(pid_t pid, const std::string& text, std::chrono::seconds limit) {
  return poll(limit, [&] { return shows_text(pid, text); });
}

}  // namespace zelt::testing
