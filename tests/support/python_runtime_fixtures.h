#pragma once
// Fixtures of the Python runtime's install: the runtime files of the npm
// package, small stand-ins for the core files, small pure-Python wheels, test
// lock files, and a loopback server that publishes them under the runtime's path.
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/json.h"
#include "support/http_server.h"

namespace zelt::testing {

// Lowercase hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

// The folder of the npm package pyodide@314.0.7 (installed by the build's npm ci).
std::filesystem::path npm_runtime_dir();
// A file of that package, whole.
std::string npm_runtime_file(const std::string& name);

struct RuntimeFile {
  std::string name;
  std::string bytes;
};

// A pure-Python wheel: a zip with the package's __init__.py and its .dist-info.
// `modules` adds files under the package's folder (name, text), such as "pyplot.py".
std::string make_wheel(const std::string& package, const std::string& version,
                       const std::vector<std::pair<std::string, std::string>>& modules = {});

struct TestPackage {
  std::string name;
  std::vector<std::string> depends;
  RuntimeFile file;  // named "<name>-<version>-py3-none-any.whl"
};
// A package with a small wheel of its own.
TestPackage test_package(const std::string& name, std::vector<std::string> depends = {});
// A lock file with the real lock's "info" and these packages, each with the
// digest of its wheel.
Json test_lock(const std::vector<TestPackage>& packages);
// The five root packages, plus one dependency ("six", needed by "pandas").
std::vector<TestPackage> small_root_packages();

// The runtime as a server publishes it: the lock file and the other core files
// (stand-ins unless the real ones are asked for), and the package files.
struct PublishedRuntime {
  std::vector<RuntimeFile> core;  // in install order, the lock first
  std::vector<RuntimeFile> packages;
  // The pins of `core`, for PythonRuntimeConfig::core_sha256.
  std::array<std::string, 5> core_pins() const;
};
// Small stand-in core files with this lock file.
PublishedRuntime stand_in_runtime(const Json& lock, const std::vector<TestPackage>& packages);
// The npm package's five core files, untouched, and no package files.
PublishedRuntime npm_core_runtime();

// "/pyodide/v314.0.7/full/": the path under which the runtime is published.
inline constexpr const char* kRuntimePath = "/pyodide/v314.0.7/full/";
// Serves every file of the runtime under kRuntimePath.
void publish(TestHttpServer& server, const PublishedRuntime& runtime);
// A configuration whose download base is the server and whose pins are the runtime's.
PythonRuntimeConfig runtime_config(const TestHttpServer& server, const PublishedRuntime& runtime);

}  // namespace zelt::testing
