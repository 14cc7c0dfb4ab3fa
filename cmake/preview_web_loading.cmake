# Whether HTML pages previewed in the window may load resources from the web,
# handed to the front end's build. Off, every preview carries a policy that
# lets it load only the application's own files and reach no address.
option(ZELT_PREVIEW_WEB_LOADING "Previewed workspace pages may load resources from the web" ON)
if(ZELT_PREVIEW_WEB_LOADING)
  set(ZELT_PREVIEW_WEB_LOADING_VALUE on)
else()
  set(ZELT_PREVIEW_WEB_LOADING_VALUE off)
endif()
# Changes only with the value, so the front end is built again when it does.
set(ZELT_PREVIEW_WEB_LOADING_STAMP ${CMAKE_BINARY_DIR}/preview-web-loading.txt)
file(CONFIGURE OUTPUT ${ZELT_PREVIEW_WEB_LOADING_STAMP} CONTENT "${ZELT_PREVIEW_WEB_LOADING_VALUE}\n")
