#pragma once
// The one Python runtime version this build installs: its folder name, its
// core files in install order and the packages always installed with it.
#include <array>
#include <cstdint>
#include <string_view>

namespace zelt::python {

inline constexpr std::string_view PYTHON_RUNTIME_VERSION = "314.0.7";
// The size reported for one whole install: a constant of this version, never
// summed from the files.
inline constexpr std::uint64_t RUNTIME_TOTAL_BYTES = 49'621'163;

// In this order, each with its pin in `PythonRuntimeConfig::core_sha256`; the
// lock file comes first because it pins everything else.
inline constexpr std::array<std::string_view, 5> RUNTIME_CORE_FILES = {
    "pyodide-lock.json", "pyodide.mjs", "pyodide.asm.mjs", "pyodide.asm.wasm", "python_stdlib.zip"};

// Installed with everything they depend on, and nothing else.
inline constexpr std::array<std::string_view, 5> RUNTIME_ROOT_PACKAGES = {"numpy", "scipy", "pandas", "sympy",
                                                                          "matplotlib"};

// The marker that turns the runtime folder into an installed runtime.
inline constexpr std::string_view kInstalledMarker = "installed.json";

}  // namespace zelt::python
