# ONNX Runtime for the embedding engine. No Debian package or C headers exist;
# the library comes from the npm package onnxruntime-node (npm pack, never npm
# install: its install script fetches GPU libraries from elsewhere), checked
# against the pinned digest and placed in resources/onnxruntime of the build
# folder, where the executables and test binaries find it. npm's cache serves
# later builds; the 45.8 MB file is never committed.
set(ZELT_ONNXRUNTIME_VERSION 1.30.0)
set(ZELT_ONNXRUNTIME_SHA256 ffb75a925ba05e47b235bb66e3e3911714a80b328a9c9425539feb204aa32a23)
set(ZELT_ONNXRUNTIME_DIR ${CMAKE_BINARY_DIR}/resources/onnxruntime)
set(ZELT_ONNXRUNTIME_LIBRARY ${ZELT_ONNXRUNTIME_DIR}/libonnxruntime.so.1)
set(ZELT_ONNXRUNTIME_LICENSE ${CMAKE_SOURCE_DIR}/resources/onnxruntime/LICENSE)

add_custom_command(
  OUTPUT ${ZELT_ONNXRUNTIME_LIBRARY}
  COMMAND ${CMAKE_COMMAND} -DNPM=${NPM} -DVERSION=${ZELT_ONNXRUNTIME_VERSION} -DSHA256=${ZELT_ONNXRUNTIME_SHA256}
          -DWORK_DIR=${CMAKE_BINARY_DIR}/onnxruntime-pack -DOUTPUT=${ZELT_ONNXRUNTIME_LIBRARY}
          -DLICENSE=${ZELT_ONNXRUNTIME_LICENSE} -P ${CMAKE_SOURCE_DIR}/cmake/fetch_onnxruntime.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/fetch_onnxruntime.cmake ${ZELT_ONNXRUNTIME_LICENSE}
  COMMENT "Fetching ONNX Runtime ${ZELT_ONNXRUNTIME_VERSION} (npm pack onnxruntime-node)")
add_custom_target(onnxruntime_library ALL DEPENDS ${ZELT_ONNXRUNTIME_LIBRARY})
foreach(target zelt zeltctl zelt_tests)
  add_dependencies(${target} onnxruntime_library)
endforeach()

install(FILES ${ZELT_ONNXRUNTIME_LIBRARY} DESTINATION lib/zelt)
install(FILES ${ZELT_ONNXRUNTIME_LICENSE} DESTINATION lib/zelt RENAME LICENSE.onnxruntime)
