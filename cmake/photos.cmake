# Photo documents: EXIF with libexif, HEIC and HEIF photos with libheif (in the
# process, in place of macOS's `sips`; it applies the file's own rotation), and
# the EXIF chunk of WebP files through libwebp's demuxer. The tests make their
# photo fixtures with the same libraries (libheif's encoder writes the HEICs).
pkg_check_modules(EXIF REQUIRED libexif)
pkg_check_modules(HEIF REQUIRED libheif)
pkg_check_modules(WEBPDEMUX REQUIRED libwebpdemux)
target_link_libraries(zelt_core PUBLIC ${EXIF_LINK_LIBRARIES} ${HEIF_LINK_LIBRARIES} ${WEBPDEMUX_LINK_LIBRARIES})
# As with the other codecs, only the files that use them see their header folders.
file(GLOB ZELT_PHOTO_CODEC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/imaging/exif_*.cpp
  ${CMAKE_SOURCE_DIR}/src/imaging/heif_*.cpp ${CMAKE_SOURCE_DIR}/src/imaging/*_exif.cpp)
set_property(SOURCE ${ZELT_PHOTO_CODEC_SOURCES} APPEND PROPERTY INCLUDE_DIRECTORIES
  "${EXIF_INCLUDE_DIRS};${HEIF_INCLUDE_DIRS};${WEBPDEMUX_INCLUDE_DIRS}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/support/photo_fixtures.cpp APPEND PROPERTY INCLUDE_DIRECTORIES
  "${PNG_INCLUDE_DIRS};${JPEG_INCLUDE_DIRS};${WEBP_INCLUDE_DIRS};${EXIF_INCLUDE_DIRS};${HEIF_INCLUDE_DIRS}")
