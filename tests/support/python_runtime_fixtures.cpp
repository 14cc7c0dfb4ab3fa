/*
 * Builds a Python runtime's files in memory and puts them on a test server together with a
 * configuration that accepts them. A test makes packages, derives a lock from them, joins both
 * into a PublishedRuntime, then publishes it and asks for its configuration. Digests tie these
 * steps together: the lock holds those of the package files and the configuration those of the
 * core files, so bytes changed after either was made no longer match.
 */
#include "support/python_runtime_fixtures.h"

#include <zip.h>

#include <stdexcept>

#include "core/files.h"
#include "core/sha256.h"
#include "support/test_core.h"

namespace zelt::testing {

namespace fs = std::filesystem;

std::string sha256_hex(std::string_view bytes) {
  const auto d = sha256(bytes);
  return hex_lower(d.data(), d.size());
}

fs::path npm_runtime_dir() { return ZELT_PYODIDE_NPM_DIR; }

std::string npm_runtime_file(const std::string& name) { return read_file_or_throw(npm_runtime_dir() / name); }

// The zip is built on disk and read back only after zip_close, which is when libzip writes it.
std::string make_wheel(const std::string& package, const std::string& version,
                       const std::vector<std::pair<std::string, std::string>>& modules) {
  TempDir dir;
  const fs::path file = dir / "wheel.whl";
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("the wheel could not be created");
  const std::string info = package + "-" + version + ".dist-info/";
  // libzip reads the entries' bytes only at zip_close: they must live until then.
  std::vector<std::pair<std::string, std::string>> entries = {
      {package + "/__init__.py", "__version__ = \"" + version + "\"\n"}};
  // A RECORD line is path, hash, size. The last two stay empty here, as in "numpy/__init__.py,,".
  std::string record = package + "/__init__.py,,\n";
  for (const auto& [name, text] : modules) {
    entries.emplace_back(package + "/" + name, text);
    record += package + "/" + name + ",,\n";
  }
  entries.emplace_back(info + "METADATA", "Metadata-Version: 2.1\nName: " + package + "\nVersion: " + version + "\n");
  entries.emplace_back(info + "WHEEL", "Wheel-Version: 1.0\nGenerator: zelt-tests\nRoot-Is-Purelib: true\nTag: py3-none-any\n");
  entries.emplace_back(info + "RECORD", record + info + "METADATA,,\n" + info + "WHEEL,,\n" + info + "RECORD,,\n");
  // The list must be complete before this loop: each source points into its strings, and a later
  // insertion could move them.
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // libzip takes over a source only when the add succeeds, so after a failed add it is still
      // ours to free.
      if (source) zip_source_free(source);
      zip_discard(zip);
      throw std::runtime_error("the wheel entry could not be added");
    }
  }
  // A failed zip_close leaves the archive open, so it still has to be discarded.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("the wheel could not be written");
  }
  return read_file_or_throw(file);
}

// The version's last part is the length of the name: "numpy" gives 1.0.5 and the file
// "numpy-1.0.5-py3-none-any.whl".
TestPackage test_package(const std::string& name, std::vector<std::string> depends) {
  const std::string version = "1.0." + std::to_string(name.size());
  return TestPackage{name, std::move(depends), {name + "-" + version + "-py3-none-any.whl", make_wheel(name, version)}};
}

// Entries are keyed by package name, so a repeated name replaces the earlier entry. Pass the same
// packages to stand_in_runtime, or the file names and digests here will not fit what is published.
Json test_lock(const std::vector<TestPackage>& packages) {
  const Json real = Json::parse(npm_runtime_file("pyodide-lock.json"));
  Json lock = Json::object();
  lock["info"] = real["info"];
  lock["packages"] = Json::object();
  for (const auto& p : packages) {
    lock["packages"][p.name] = Json{{"name", p.name},
                                    {"version", "1.0"},
                                    {"file_name", p.file.name},
                                    {"install_dir", "site"},
                                    {"sha256", sha256_hex(p.file.bytes)},
                                    {"package_type", "package"},
                                    {"imports", Json::array({p.name})},
                                    {"depends", p.depends}};
  }
  return lock;
}

std::vector<TestPackage> small_root_packages() {
  return {test_package("numpy"), test_package("scipy", {"numpy"}), test_package("pandas", {"numpy", "six"}),
          test_package("sympy"), test_package("matplotlib", {"numpy"}), test_package("six")};
}

// Pin i belongs to core[i], so the order of `core` matters. With fewer than five files, at()
// throws std::out_of_range.
std::array<std::string, 5> PublishedRuntime::core_pins() const {
  std::array<std::string, 5> pins;
  for (std::size_t i = 0; i < pins.size(); ++i) pins[i] = sha256_hex(core.at(i).bytes);
  return pins;
}

PublishedRuntime stand_in_runtime(const Json& lock, const std::vector<TestPackage>& packages) {
  PublishedRuntime runtime;
  // The WebAssembly header is given its length of 8 because it starts with a zero byte, where a
  // plain C string would end.
  runtime.core = {{"pyodide-lock.json", dump_compact(lock)},
                  {"pyodide.mjs", "export const loadPyodide = () => null;\n"},
                  {"pyodide.asm.mjs", "export default {};\n"},
                  {"pyodide.asm.wasm", std::string("\0asm\1\0\0\0", 8)},
                  {"python_stdlib.zip", make_wheel("stdlib", "3.14")}};
  for (const auto& p : packages) runtime.packages.push_back(p.file);
  return runtime;
}

PublishedRuntime npm_core_runtime() {
  PublishedRuntime runtime;
  for (const char* name : {"pyodide-lock.json", "pyodide.mjs", "pyodide.asm.mjs", "pyodide.asm.wasm", "python_stdlib.zip"})
    runtime.core.push_back({name, npm_runtime_file(name)});
  return runtime;
}

void publish(TestHttpServer& server, const PublishedRuntime& runtime) {
  for (const auto* files : {&runtime.core, &runtime.packages})
    for (const auto& f : *files) server.serve(std::string(kRuntimePath) + f.name, f.bytes, 200, "application/octet-stream");
}

// Call this after the last change to `runtime.core`, as the pins are computed from its present
// bytes. Package files have no pin here; their digests are in the lock.
PythonRuntimeConfig runtime_config(const TestHttpServer& server, const PublishedRuntime& runtime) {
  PythonRuntimeConfig config;
  config.download_base = server.url(kRuntimePath);
  config.core_sha256 = runtime.core_pins();
  return config;
}

}  // namespace zelt::testing
