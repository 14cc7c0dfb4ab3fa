# The workspace index: RE2 turns HTML notes into text in linear time (a
# backtracking engine can take quadratic time on a large file of unclosed
# tags). Chunk cosines are summed by the shared embedding cosine.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
target_link_libraries(zelt_core PUBLIC PkgConfig::RE2)
