# The paths the tests and benchmarks name, in one generated source: a test
# source carrying a path of its own would miss the compiler cache in every
# other checkout (a fresh clone for CI, a second work tree).
configure_file(${CMAKE_CURRENT_LIST_DIR}/test_paths.cpp.in ${ZELT_GENERATED}/test_paths.cpp.in @ONLY)
file(GENERATE OUTPUT ${ZELT_GENERATED}/test_paths.cpp INPUT ${ZELT_GENERATED}/test_paths.cpp.in)
add_library(zelt_test_paths STATIC ${ZELT_GENERATED}/test_paths.cpp)
target_include_directories(zelt_test_paths PRIVATE ${CMAKE_SOURCE_DIR}/tests)
foreach(target zelt_test_support zelt_tests zelt_shell_tests zelt_bench zelt_bridge_bench git_https_server)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE zelt_test_paths)
  endif()
endforeach()
