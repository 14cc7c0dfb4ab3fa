# Script mode: fails the build unless FILE has the SHA-256 named by SHA256.
file(SHA256 ${FILE} actual)
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "${FILE} has SHA-256 ${actual}, expected ${SHA256}")
endif()
