# The build stamp: the deployment values as one record in the program's
# ".zelt_stamp" section (src/core/build_stamp.h). It is the only source that
# carries them, so a new version or feed recompiles one file and relinks;
# `make package` rewrites the record of a release's copy without either.
set(ZELT_BUILD_STAMP_TEXT "version=${PROJECT_VERSION}\nupdate_feed=${ZELT_UPDATE_FEED}\nupdate_pubkey=${ZELT_UPDATE_PUBKEY}\n")
if(ZELT_DEV_RESOURCES)
  string(APPEND ZELT_BUILD_STAMP_TEXT "pdfium_dev_dir=${ZELT_PDFIUM_DIR}\n")
endif()
string(LENGTH "${ZELT_BUILD_STAMP_TEXT}" stamp_length)
if(stamp_length GREATER_EQUAL 2048)
  message(FATAL_ERROR "The build stamp's values take ${stamp_length} bytes; the record holds 2047.")
endif()
foreach(value ZELT_UPDATE_FEED ZELT_UPDATE_PUBKEY ZELT_PDFIUM_DIR)
  if("${${value}}" MATCHES "[\n\"\\\\]|\\)zelt_stamp")
    message(FATAL_ERROR "${value} holds a character the build stamp cannot carry.")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_stamp_record.cpp.in ${ZELT_GENERATED}/build_stamp_record.cpp @ONLY)
add_library(zelt_build_stamp STATIC ${ZELT_GENERATED}/build_stamp_record.cpp)
target_include_directories(zelt_build_stamp PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zelt_core PUBLIC zelt_build_stamp)
