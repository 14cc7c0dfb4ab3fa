/*
 * Guards requests of calculation windows in a fixed order: label, query, then the count. Requests
 * refused for the first two reasons are not counted.
 */
#include "desktop/pyodide_gate.h"

#include <limits>

#include "desktop/window_labels.h"

namespace zelt::desktop {

std::string uri_path(std::string_view uri) {
  auto colon = uri.find(':');
  std::string_view rest = colon == std::string_view::npos ? uri : uri.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    auto slash = rest.find_first_of("/?#");
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  auto end = rest.find_first_of("?#");
  rest = rest.substr(0, end);
  if (rest.empty()) return "/";
  return std::string(rest);
}

PyodideAdmission admit_pyodide_request(PyodideRequestCounts& counts, std::string_view label,
                                       std::string_view uri) {
  if (!is_python_window_label(label)) return {403, {}};
  if (uri.find('?') != std::string_view::npos) return {404, {}};
  std::uint32_t count = 0;
  {
    std::lock_guard lock(counts.mutex);
    std::string key(label);
    // Bounds the map: with 17 labels held, an eighteenth clears them all.
    if (counts.counts.size() > kPyodideLabelsKept && !counts.counts.count(key)) counts.counts.clear();
    std::uint32_t& c = counts.counts[key];
    // Stops at the maximum, since wrapping to 0 would admit the window again.
    if (c < std::numeric_limits<std::uint32_t>::max()) ++c;
    count = c;
  }
  if (count > kPyodideRequestsPerWindow) return {429, {}};
  std::string path = uri_path(uri);
  return {0, path.front() == '/' ? path.substr(1) : std::string()};
}

}  // namespace zelt::desktop
