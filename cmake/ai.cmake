# Local AI: ICU for the tokenizer's Unicode rules (and the shared Unicode
# helpers), Oniguruma for its Regex patterns, dlopen for ONNX Runtime, and the
# tiny test models.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(ONIGURUMA REQUIRED IMPORTED_TARGET oniguruma)
target_link_libraries(zelt_core PUBLIC PkgConfig::ICU PkgConfig::ONIGURUMA ${CMAKE_DL_LIBS})

# Vectors and their cosines must come out bit for bit the same everywhere: no
# fused multiply-add (GCC fuses a*b+c once FMA is enabled), and never -ffast-math.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/ai/pooling.cpp ${CMAKE_SOURCE_DIR}/src/core/embedding_vector.cpp
                            ${CMAKE_SOURCE_DIR}/src/core/embedding_cosine.cpp
                            PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

include(${CMAKE_SOURCE_DIR}/cmake/onnxruntime.cmake)

# Test models, made by Debian's python3-onnx (the python3 first on a PATH may
# be another build that cannot import it).
set(ZELT_ONNX_PYTHON /usr/bin/python3 CACHE FILEPATH "A Python with the onnx and numpy modules")
set(ZELT_AI_FIXTURES ${CMAKE_BINARY_DIR}/test-fixtures/ai)
set(ZELT_AI_FIXTURE_SOURCES ${CMAKE_SOURCE_DIR}/tests/fixtures/ai)
add_custom_command(
  OUTPUT ${ZELT_AI_FIXTURES}/tiny384/model.onnx
  COMMAND ${ZELT_ONNX_PYTHON} ${ZELT_AI_FIXTURE_SOURCES}/make_tiny_models.py ${ZELT_AI_FIXTURES}
          ${ZELT_AI_FIXTURE_SOURCES}/tokenizer.json
  DEPENDS ${ZELT_AI_FIXTURE_SOURCES}/make_tiny_models.py ${ZELT_AI_FIXTURE_SOURCES}/tokenizer.json
  COMMENT "Making the tiny embedding models for the tests")
# A one-layer encoder of the real width, for what threads may change.
add_custom_command(
  OUTPUT ${ZELT_AI_FIXTURES}/encoder384/model.onnx
  COMMAND ${ZELT_ONNX_PYTHON} ${CMAKE_SOURCE_DIR}/bench/models/make_bert_encoder.py ${ZELT_AI_FIXTURES}/encoder384
          ${ZELT_AI_FIXTURE_SOURCES}/tokenizer.json 1
  DEPENDS ${CMAKE_SOURCE_DIR}/bench/models/make_bert_encoder.py ${ZELT_AI_FIXTURE_SOURCES}/tokenizer.json
  COMMENT "Making the one-layer encoder for the tests")
add_custom_target(ai_test_models ALL DEPENDS ${ZELT_AI_FIXTURES}/tiny384/model.onnx
                                             ${ZELT_AI_FIXTURES}/encoder384/model.onnx)
add_dependencies(zelt_tests ai_test_models)

# The tokenizer's reference and a real BERT vocabulary for the tokenizer test.
include(${CMAKE_SOURCE_DIR}/cmake/tokenizer_reference.cmake)
# The embedding benchmark's encoder of real size and the Node binding it is timed against.
include(${CMAKE_SOURCE_DIR}/cmake/embedding_bench.cmake)
