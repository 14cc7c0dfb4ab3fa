/*
 * Finds the ONNX Runtime library, loads it and builds the record the sessions work with: function
 * table, version, path and environment. Telemetry is switched off first, then the candidates are
 * tried in order, and the API table is fetched from the library that loaded. Failures on the way
 * become OrtFailure. The process-wide entry point does this under a lock and keeps the first
 * runtime that succeeds.
 */
#include "ai/ort/runtime.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "ai/engine_messages.h"

namespace zelt::ai::ort {

namespace {

constexpr const char* kLibraryName = "libonnxruntime.so.1";

std::filesystem::path executable_folder() {
  std::error_code ec;
  // The link names the running program itself, so the result does not depend on the working
  // directory. If it cannot be read, the working directory is used.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return ".";
  return exe.parent_path();
}

}  // namespace

void turn_off_runtime_telemetry() {
  constexpr const char* kVariable = "ORT_DISABLE_TELEMETRY";
  const char* value = std::getenv(kVariable);
  // Any other value, "0" included, is overwritten. When it is already right the environment is not
  // touched, since changing it is unsafe while other threads read it.
  if (value && std::string_view(value) == "1") return;
  ::setenv(kVariable, "1", 1);
}

void check(const Api& api, OrtStatus* status) {
  if (!status) return;
  const char* text = api.GetErrorMessage(status);
  std::string message = text ? text : "unknown ONNX Runtime error";
  // The text belongs to the status, so it is copied before this release.
  api.ReleaseStatus(status);
  throw OrtFailure(message);
}

std::vector<std::filesystem::path> default_runtime_candidates() {
  const auto folder = executable_folder();
  return {folder / ".." / "lib" / "zelt" / kLibraryName, folder / "resources" / "onnxruntime" / kLibraryName,
          kLibraryName};
}

std::shared_ptr<const Runtime> open_runtime(const std::vector<std::filesystem::path>& candidates) {
  turn_off_runtime_telemetry();
  void* handle = nullptr;
  std::filesystem::path library;
  // Stays as the message when the list is empty; otherwise the last candidate's error replaces it.
  std::string last_error = "no place to look for the ONNX Runtime library";
  for (const auto& candidate : candidates) {
    // A bare name is the system's search; a path names one file.
    handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      library = candidate;
      break;
    }
    const char* error = ::dlerror();
    last_error = error ? error : fmt::format("{} could not be loaded", candidate.string());
  }
  if (!handle) throw OrtFailure(last_error);

  auto* get_api_base = reinterpret_cast<GetApiBaseFunction>(::dlsym(handle, "OrtGetApiBase"));
  const OrtApiBase* base = get_api_base ? get_api_base() : nullptr;
  if (!base) throw OrtFailure(fmt::format("{} has no OrtGetApiBase", library.string()));
  const char* version = base->GetVersionString ? base->GetVersionString() : nullptr;
  // The runtime answers null for an API version it does not know, as an older library does.
  const void* table = base->GetApi ? base->GetApi(kApiVersion) : nullptr;
  if (!table)
    throw OrtFailure(fmt::format("ONNX Runtime {} at {} does not offer API version {}", version ? version : "?",
                                 library.string(), kApiVersion));

  auto runtime = std::make_shared<Runtime>(Runtime{Api(table), version ? version : "", library, nullptr});
  check(runtime->api, runtime->api.CreateEnv(kLoggingWarning, "zelt", &runtime->env));
  return runtime;
}

std::shared_ptr<const Runtime> process_runtime(Logger& log) {
  static std::mutex mutex;
  static std::shared_ptr<const Runtime> kept;
  // Held during loading too, so that callers arriving together wait for one load.
  std::lock_guard lock(mutex);
  if (!kept) {
    kept = open_runtime(default_runtime_candidates());
    log.info(kAiLogTarget, "ONNX Runtime {} loaded from {}", kept->version, kept->library.string());
  }
  return kept;
}

}  // namespace zelt::ai::ort
