# Pictures: PNG with libpng, JPEG with libjpeg-turbo's libjpeg interface, WebP
# with libwebp, resampling with stb_image_resize (libstb holds its code). The
# tests write their picture fixtures with the same libraries.
pkg_check_modules(PNG REQUIRED libpng)
pkg_check_modules(JPEG REQUIRED libjpeg)
pkg_check_modules(WEBP REQUIRED libwebp)
pkg_check_modules(STB REQUIRED stb)
target_link_libraries(zelt_core PUBLIC ${PNG_LINK_LIBRARIES} ${JPEG_LINK_LIBRARIES} ${WEBP_LINK_LIBRARIES}
                      ${STB_LINK_LIBRARIES})
# Only the files that use them see the libraries' header folders: the rest of
# the core keeps its compiler flags (and its compiler cache), and stb's folder
# holds many headers nobody else should pick up.
file(GLOB ZELT_IMAGING_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/imaging/*.cpp)
set_source_files_properties(${ZELT_IMAGING_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/picture_fixtures.cpp
  PROPERTIES INCLUDE_DIRECTORIES "${PNG_INCLUDE_DIRS};${JPEG_INCLUDE_DIRS};${WEBP_INCLUDE_DIRS};${STB_INCLUDE_DIRS}")
