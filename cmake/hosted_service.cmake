# The hosted model service's base address, a deployment value handed to the
# front end's build (empty: the hosted route sends nothing). The page's policy
# admits only https subdomains of the hosted domain, on the default port, so
# any other address is refused here rather than blocked in the window.
set(ZELT_HOSTED_BASE_URL "" CACHE STRING "Base address of the hosted model service (https, on a subdomain of ZELT_HOSTED_DOMAIN)")
if(NOT ZELT_HOSTED_BASE_URL STREQUAL "")
  string(TOLOWER "${ZELT_HOSTED_BASE_URL}" zelt_hosted_url)
  string(TOLOWER "${ZELT_HOSTED_DOMAIN}" zelt_hosted_domain)
  string(REPLACE "." "\\." zelt_hosted_domain "${zelt_hosted_domain}")
  if(NOT zelt_hosted_url MATCHES "^https://([a-z0-9]([a-z0-9-]*[a-z0-9])?\\.)+${zelt_hosted_domain}(/[^?#@]*)?$")
    message(FATAL_ERROR "ZELT_HOSTED_BASE_URL must be an https address on a subdomain of ${ZELT_HOSTED_DOMAIN}, "
                        "without a port, user, query or fragment: ${ZELT_HOSTED_BASE_URL}")
  endif()
endif()
# Changes only with the value, so the front end is built again when it does.
set(ZELT_HOSTED_BASE_URL_STAMP ${CMAKE_BINARY_DIR}/hosted-base-url.txt)
file(CONFIGURE OUTPUT ${ZELT_HOSTED_BASE_URL_STAMP} CONTENT "${ZELT_HOSTED_BASE_URL}\n")
