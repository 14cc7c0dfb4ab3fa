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
// Node, and the reference tokenizers library with the BERT vocabulary fetched
// for the tokenizer test.
const char* node_program();
const char* tokenizer_reference_modules();
// The embedding benchmark's encoder of real size, and ONNX Runtime's Node binding.
const char* bench_model_dir();
const char* embedding_reference_modules();

}  // namespace zelt::testing
