#pragma once
// The `pyodide` scheme's serving, after its entry gate: the host page, and the
// runtime files that "installed.json" lists, read afresh from the runtime
// folder on every request. At most four requests are served at a time in the
// whole process, in the order they came.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/fifo_semaphore.h"

namespace zelt::python {

struct RuntimeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // A refusal: the status alone, no headers and an empty body.
  static RuntimeResponse refusal(int status) { return {status, {}, {}}; }
};

// Process-wide (`core.state<PyodideRequestSlots>()`).
struct PyodideRequestSlots {
  static constexpr std::size_t kSlots = 4;
  FifoSemaphore slots{kSlots};
};

// By the name's ending, case-sensitive.
std::string_view runtime_content_type(std::string_view name);

// The answer for one request name (its path without the leading "/"). Reads
// files: runs on the blocking pool.
RuntimeResponse serve_pyodide_request(Core& core, std::string_view name);

using RuntimeServer = std::function<RuntimeResponse(Core&, std::string_view name)>;
// Waits for a slot, serves on the blocking pool and answers 500 when that
// work failed. Called from a task, never from the main thread.
RuntimeResponse answer_pyodide_request(Core& core, std::string_view name,
                                       const RuntimeServer& serve = serve_pyodide_request);

}  // namespace zelt::python
