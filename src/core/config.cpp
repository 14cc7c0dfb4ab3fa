/*
 * Builds the default updater and Python runtime settings from the build stamp and compile-time
 * values.
 */
#include "core/config.h"

#include "core/build_stamp.h"

namespace zelt {

UpdaterConfig built_in_updater_config() {
  UpdaterConfig config;
  const BuildStamp& stamp = build_stamp();
  // An empty feed leaves the list empty instead of adding a blank address.
  if (!stamp.update_feed.empty()) config.endpoints.push_back(stamp.update_feed);
  config.pubkey = stamp.update_pubkey;
  return config;
}

PythonRuntimeConfig built_in_python_runtime_config() {
  PythonRuntimeConfig config;
  config.download_base = ZELT_PYODIDE_BASE;
  // The array has five places and a shorter list would still compile, leaving empty digests at the
  // end; keep one per file.
  config.core_sha256 = {
      "5dc2fc119108bc148c7457dc86e7675b5c87e1cafd420b9c34c1eaef7b36c010",  // pyodide-lock.json
      "6f1d60f7bf529beb300f0f47983c921d3982363640ba20af0e38efdddbc66109",  // pyodide.mjs
      "f7cdc8ece80678ceb712f8e65ebe6d3a83203a180c399865f49612a051693635",  // pyodide.asm.mjs
      "cc36e3cab04fdfc9a63ff13eb52eae2b911bf46c025cc7b281f394bd3de1d5e6",  // pyodide.asm.wasm
      "fa1957e5777068fc4f7437f96d860ae2fbe9c19732ba06c84e004ec16dd7dd7a",  // python_stdlib.zip
  };
  return config;
}

}  // namespace zelt
