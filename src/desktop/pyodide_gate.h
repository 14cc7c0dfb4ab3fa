#pragma once
// The entry of the `pyodide` scheme: only calculation windows, no queries, and
// at most 80 answered requests per window.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelt::desktop {

// Requests counted per window label (process-wide, through Core::state).
struct PyodideRequestCounts {
  std::mutex mutex;
  std::unordered_map<std::string, std::uint32_t> counts;
};

inline constexpr std::uint32_t kPyodideRequestsPerWindow = 80;
// More labels than this are forgotten at once when a new one arrives.
inline constexpr std::size_t kPyodideLabelsKept = 16;

struct PyodideAdmission {
  int status = 0;         // 0: admitted; else 403, 404 or 429 (status alone, empty body)
  std::string file_name;  // the request's path without one leading "/"
  bool admitted() const { return status == 0; }
};

PyodideAdmission admit_pyodide_request(PyodideRequestCounts& counts, std::string_view label,
                                       std::string_view uri);

// The path of an address ("/" when it has none); used for the file name.
std::string uri_path(std::string_view uri);

}  // namespace zelt::desktop
