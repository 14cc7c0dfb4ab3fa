# The workspace index: RE2 turns HTML notes into text in linear time (a
# backtracking engine can take quadratic time on a large file of unclosed
# tags), and the chunk cosines are summed without fused multiply-add so every
# build ranks alike.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
target_link_libraries(zelt_core PUBLIC PkgConfig::RE2)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/workspace/index/chunk_vector_search.cpp
                            PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
