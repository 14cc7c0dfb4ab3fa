# What a build costs: a fresh clone builds everything before its first test,
# on machines of as few as two cores.
include(${CMAKE_CURRENT_LIST_DIR}/unity.cmake)
# Release is -O2, as RelWithDebInfo is but without the debug information: -O3's
# further inlining costs compile time that the tests never win back.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
