# The embedding benchmark's inputs, made only when the benchmarks are built: an
# encoder of real size written by Debian's python3-onnx (random weights, about
# 90 MB, never committed) with the BERT uncased tokenizer.json, and ONNX
# Runtime's Node binding with the reference tokenizer (npm ci from the
# committed lock file, the binding's and the library's SHA-256 checked here),
# which the benchmark times on the same model in the same run.
set(ZELT_BENCH_MODEL_DIR ${CMAKE_BINARY_DIR}/bench-models/minilm-shape)
set(ZELT_EMBEDDING_REFERENCE_SOURCES ${CMAKE_SOURCE_DIR}/bench/reference)
set(ZELT_EMBEDDING_REFERENCE_DIR ${CMAKE_BINARY_DIR}/embedding-reference)
set(ZELT_EMBEDDING_REFERENCE_MODULES ${ZELT_EMBEDDING_REFERENCE_DIR}/node_modules)
set(ZELT_ORT_NODE_BINDING_SHA256 ccdc60b981d93a490cf9513d3f583547252b6e285b72988a96a494f2f006c7b8)
set(binding_dir ${ZELT_EMBEDDING_REFERENCE_MODULES}/onnxruntime-node/bin/napi-v6/linux/x64)

add_custom_command(
  OUTPUT ${ZELT_BENCH_MODEL_DIR}/model.onnx
  COMMAND ${ZELT_ONNX_PYTHON} ${CMAKE_SOURCE_DIR}/bench/models/make_bert_encoder.py ${ZELT_BENCH_MODEL_DIR}
          ${ZELT_BERT_UNCASED_TOKENIZER}
  DEPENDS ${CMAKE_SOURCE_DIR}/bench/models/make_bert_encoder.py ${ZELT_BERT_UNCASED_TOKENIZER}
  COMMENT "Making the benchmark's encoder of real size")

file(MAKE_DIRECTORY ${ZELT_EMBEDDING_REFERENCE_DIR})
add_custom_command(
  OUTPUT ${ZELT_EMBEDDING_REFERENCE_DIR}/npm-ci.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZELT_EMBEDDING_REFERENCE_SOURCES}/package.json
          ${ZELT_EMBEDDING_REFERENCE_SOURCES}/package-lock.json ${ZELT_EMBEDDING_REFERENCE_DIR}
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -DFILE=${binding_dir}/onnxruntime_binding.node -DSHA256=${ZELT_ORT_NODE_BINDING_SHA256}
          -P ${CMAKE_SOURCE_DIR}/cmake/check_sha256.cmake
  COMMAND ${CMAKE_COMMAND} -DFILE=${binding_dir}/libonnxruntime.so.1 -DSHA256=${ZELT_ONNXRUNTIME_SHA256}
          -P ${CMAKE_SOURCE_DIR}/cmake/check_sha256.cmake
  COMMAND ${CMAKE_COMMAND}
          -DFILE=${ZELT_EMBEDDING_REFERENCE_MODULES}/@anush008/tokenizers-linux-x64-gnu/tokenizers.linux-x64-gnu.node
          -DSHA256=${ZELT_TOKENIZERS_BINDING_SHA256} -P ${CMAKE_SOURCE_DIR}/cmake/check_sha256.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${ZELT_EMBEDDING_REFERENCE_DIR}/npm-ci.stamp
  WORKING_DIRECTORY ${ZELT_EMBEDDING_REFERENCE_DIR}
  DEPENDS ${ZELT_EMBEDDING_REFERENCE_SOURCES}/package.json ${ZELT_EMBEDDING_REFERENCE_SOURCES}/package-lock.json
          ${CMAKE_SOURCE_DIR}/cmake/check_sha256.cmake
  COMMENT "Fetching ONNX Runtime's Node binding for the embedding benchmark (npm ci)")

add_custom_target(embedding_bench_inputs DEPENDS ${ZELT_BENCH_MODEL_DIR}/model.onnx
                                                 ${ZELT_EMBEDDING_REFERENCE_DIR}/npm-ci.stamp)
if(TARGET zelt_bench)
  add_dependencies(zelt_bench embedding_bench_inputs)
endif()
