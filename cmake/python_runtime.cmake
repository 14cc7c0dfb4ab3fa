# The Python runtime: its download server (a deployment value, docs/python.md) and,
# for the tests and benchmarks, the runtime files of the npm package that
# `npm ci` installs into ui/node_modules (never bundled into the program).
set(ZELT_PYODIDE_BASE "https://cdn.jsdelivr.net/pyodide/v314.0.7/full/" CACHE STRING
    "The https address under which the Python runtime's files are published")
if(NOT ZELT_PYODIDE_BASE MATCHES "^https://[^/?#]+/pyodide/v314\\.0\\.7/full/$")
  message(FATAL_ERROR "ZELT_PYODIDE_BASE must be an https address whose path is /pyodide/v314.0.7/full/")
endif()
target_compile_definitions(zelt_core PRIVATE ZELT_PYODIDE_BASE="${ZELT_PYODIDE_BASE}")

# Only the fixtures' file names the npm folder, so that the other test sources
# keep their compiler cache. The folder is filled by the front end's `npm ci`,
# which the full build (and so `make test`) runs before the tests.
set(ZELT_PYODIDE_NPM_DIR ${ZELT_UI_DIR}/node_modules/pyodide)
set_source_files_properties(tests/support/python_runtime_fixtures.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZELT_PYODIDE_NPM_DIR=\"${ZELT_PYODIDE_NPM_DIR}\"")
