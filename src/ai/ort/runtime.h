#pragma once
// The ONNX Runtime library of the process: found, opened with dlopen once and
// kept, with its function table and its one environment. Nothing is ever
// unloaded.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/ort/ort_api.h"
#include "core/log.h"

namespace zelt::ai::ort {

// A failure of the runtime, with its own text (or ours where it gives none).
class OrtFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Runtime {
  Api api;
  std::string version;
  std::filesystem::path library;
  OrtEnv* env = nullptr;
};

// Turns ONNX Runtime's telemetry off for this process before the library is
// loaded: on Linux it would otherwise keep a device id under the user's cache
// folder and send usage events to Microsoft. Its variable
// ORT_DISABLE_TELEMETRY is read once, as the runtime's environment is made,
// so the programs set it at their start, while they run one thread, and
// open_runtime sets it when they have not.
void turn_off_runtime_telemetry();

// Throws OrtFailure with the status's message, after releasing it.
void check(const Api& api, OrtStatus* status);

// Where the library is looked for, first hit wins: the installation's
// lib/zelt, the build tree's resources/onnxruntime beside the executable, then
// the system's own search.
std::vector<std::filesystem::path> default_runtime_candidates();

// Opens the first candidate that loads (a bare file name goes to the system's
// search) and sets up its environment. Throws OrtFailure.
std::shared_ptr<const Runtime> open_runtime(const std::vector<std::filesystem::path>& candidates);

// The process's runtime from the default candidates: the first success is kept
// and its version logged; a failure is tried again on the next call.
std::shared_ptr<const Runtime> process_runtime(Logger& log);

}  // namespace zelt::ai::ort
