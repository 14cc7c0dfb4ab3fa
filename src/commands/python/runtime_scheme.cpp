/*
 * Answers a request name with the host page, a file of the installed runtime, or a bare status.
 * serve_pyodide_request narrows step by step: name rule, runtime folder, the marker's list, then
 * the read; a failure at one of these gives 404. answer_pyodide_request wraps it with the slot
 * limit and the blocking pool and turns an exception into 500.
 */
#include "commands/python/runtime_scheme.h"

#include <filesystem>

#include "commands/python/host_page.h"
#include "commands/python/runtime_dir.h"
#include "commands/python/runtime_file_name.h"
#include "commands/python/runtime_version.h"
#include "core/files.h"
#include "core/json.h"

namespace zelt::python {

namespace {

// Whether the marker lists the name among its files; false when it cannot be read.
bool listed_as_installed(const std::filesystem::path& folder, std::string_view name) {
  auto marker = read_file(folder / std::string(kInstalledMarker));
  if (!marker) return false;
  // A marker that is not valid JSON gives a discarded value here, not an exception.
  Json installed = Json::parse(*marker, nullptr, false);
  if (installed.is_discarded() || !installed.is_object()) return false;
  auto files = installed.find("files");
  if (files == installed.end() || !files->is_array()) return false;
  for (const Json& file : *files)
    if (file.is_string() && file.get_ref<const std::string&>() == name) return true;
  return false;
}

}  // namespace

std::string_view runtime_content_type(std::string_view name) {
  // Both endings are needed: "pyodide.mjs" does not end in ".js". A name such as "a.js.map" falls
  // through to the general type.
  if (name.ends_with(".mjs") || name.ends_with(".js")) return "text/javascript";
  if (name.ends_with(".wasm")) return "application/wasm";
  if (name.ends_with(".json")) return "application/json";
  return "application/octet-stream";
}

RuntimeResponse serve_pyodide_request(Core& core, std::string_view name) {
  // Answered before the runtime folder is looked at, so the page does not depend on an installed
  // runtime.
  if (name == kHostPageName)
    return RuntimeResponse{200,
                           {{"Content-Type", "text/html; charset=utf-8"},
                            {"Content-Security-Policy", std::string(HOST_PAGE_POLICY)},
                            {"Cache-Control", "no-store"}},
                           host_page()};
  // An unfinished fetch of the install ends in ".part"; the marker is the install's own.
  if (!is_runtime_file_name(name) || name == kInstalledMarker || name.ends_with(".part"))
    return RuntimeResponse::refusal(404);
  std::filesystem::path folder;
  try {
    folder = python_runtime_dir(core);
  } catch (const std::exception&) {
    return RuntimeResponse::refusal(404);
  }
  if (!listed_as_installed(folder, name)) return RuntimeResponse::refusal(404);
  // The file may be missing although the marker lists it, so the read is checked too.
  auto bytes = read_file(folder / std::string(name));
  if (!bytes) return RuntimeResponse::refusal(404);
  // A response header, not only the response's type: WebAssembly streaming reads it there.
  return RuntimeResponse{200, {{"Content-Type", std::string(runtime_content_type(name))}}, std::move(*bytes)};
}

RuntimeResponse answer_pyodide_request(Core& core, std::string_view name, const RuntimeServer& serve) {
  // Held until the function returns, so it covers the whole read and is freed on an exception too.
  FifoSemaphore::Slot slot(core.state<PyodideRequestSlots>().slots);
  try {
    return core.run_blocking([&] { return serve(core, name); });
  } catch (...) {
    return RuntimeResponse::refusal(500);
  }
}

}  // namespace zelt::python
