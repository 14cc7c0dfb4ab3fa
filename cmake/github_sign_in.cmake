# The GitHub OAuth application's client id, handed to the front end's build
# (empty: the window offers no GitHub sign-in). It is public, but it goes into
# a script, so only the characters of a client id are let through.
set(ZELT_GITHUB_CLIENT_ID "" CACHE STRING "Client id of the GitHub OAuth application for the device-flow sign-in")
if(NOT ZELT_GITHUB_CLIENT_ID MATCHES "^[A-Za-z0-9._-]*$")
  message(FATAL_ERROR "ZELT_GITHUB_CLIENT_ID may hold only letters, digits, '.', '_' and '-': ${ZELT_GITHUB_CLIENT_ID}")
endif()
# Changes only with the value, so the front end is built again when it does.
set(ZELT_GITHUB_CLIENT_ID_STAMP ${CMAKE_BINARY_DIR}/github-client-id.txt)
file(CONFIGURE OUTPUT ${ZELT_GITHUB_CLIENT_ID_STAMP} CONTENT "${ZELT_GITHUB_CLIENT_ID}\n")
