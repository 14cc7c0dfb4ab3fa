# Pictures: PNG with libpng, JPEG with libjpeg-turbo's libjpeg interface, WebP
# with libwebp; the resampling is the core's own (src/imaging/resize.cpp). The
# tests write their picture fixtures with the same libraries.
pkg_check_modules(PNG REQUIRED libpng)
pkg_check_modules(JPEG REQUIRED libjpeg)
pkg_check_modules(WEBP REQUIRED libwebp)
target_link_libraries(zelt_core PUBLIC ${PNG_LINK_LIBRARIES} ${JPEG_LINK_LIBRARIES} ${WEBP_LINK_LIBRARIES})
# Only the files that use them see the libraries' header folders: the rest of
# the core keeps its compiler flags (and its compiler cache).
file(GLOB ZELT_IMAGING_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/imaging/*.cpp)
set_source_files_properties(${ZELT_IMAGING_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/picture_fixtures.cpp
  PROPERTIES INCLUDE_DIRECTORIES "${PNG_INCLUDE_DIRS};${JPEG_INCLUDE_DIRS};${WEBP_INCLUDE_DIRS}")
