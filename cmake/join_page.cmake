# The maker's join page, which every invitation link starts with, handed to the
# front end's build. The link's query follows a "#", so the page must be an
# https address without a query, a fragment or a user part.
set(ZELT_JOIN_PAGE "https://${ZELT_HOSTED_DOMAIN}/join" CACHE STRING "Address of the join page that invitation links start with")
if(NOT ZELT_JOIN_PAGE MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/-]*)?$")
  message(FATAL_ERROR "ZELT_JOIN_PAGE must be an https address without a query, fragment or user: ${ZELT_JOIN_PAGE}")
endif()
# Changes only with the value, so the front end is built again when it does.
set(ZELT_JOIN_PAGE_STAMP ${CMAKE_BINARY_DIR}/join-page.txt)
file(CONFIGURE OUTPUT ${ZELT_JOIN_PAGE_STAMP} CONTENT "${ZELT_JOIN_PAGE}\n")
