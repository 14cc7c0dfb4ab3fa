#pragma once
// Paths of this checkout and its build, fixed when the build is configured.
// They live in one generated file, so that no other test source carries a
// path of its own and a second checkout reuses the compiler's cache.
namespace zelt::testing {

const char* source_dir();
const char* build_dir();
const char* zelt_exe_path();
const char* zeltctl_path();
const char* git_https_server_path();
const char* model_server_path();
// The tiny embedding models made at build time, and the sources they come from.
const char* ai_fixtures_dir();
const char* ai_fixture_sources_dir();

}  // namespace zelt::testing
