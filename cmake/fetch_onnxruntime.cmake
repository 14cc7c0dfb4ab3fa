# Script mode: takes libonnxruntime.so.1 out of the onnxruntime-node tarball,
# refuses it unless its SHA-256 is the pinned one, and puts it at OUTPUT with
# the licence beside it.
# Inputs: NPM, VERSION, SHA256, WORK_DIR, OUTPUT, LICENSE.
set(member package/bin/napi-v6/linux/x64/libonnxruntime.so.1)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(
  COMMAND ${NPM} pack onnxruntime-node@${VERSION} --ignore-scripts --pack-destination ${WORK_DIR} --loglevel=error
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "npm pack onnxruntime-node@${VERSION} failed (${rc})")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar xzf ${WORK_DIR}/onnxruntime-node-${VERSION}.tgz ${member}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK_DIR}/${member})
  message(FATAL_ERROR "the onnxruntime-node tarball holds no ${member}")
endif()
file(SHA256 ${WORK_DIR}/${member} digest)
if(NOT digest STREQUAL SHA256)
  message(FATAL_ERROR "libonnxruntime.so.1 has SHA-256 ${digest}, expected ${SHA256}")
endif()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${WORK_DIR}/${member} ${OUTPUT}.part)
file(RENAME ${OUTPUT}.part ${OUTPUT})
file(COPY_FILE ${LICENSE} ${folder}/LICENSE)
file(REMOVE_RECURSE ${WORK_DIR})
