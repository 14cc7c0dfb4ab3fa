# Older Excel workbooks are OLE2 compound files, read with libgsf. Its GLib
# headers are given only to the two sources that use it (the reader of the
# compound file and the tests' writer of one), so no other object is built
# with them; the libraries are linked through the core.
pkg_check_modules(GSF REQUIRED libgsf-1)
set(ZELT_GSF_SOURCES ${CMAKE_SOURCE_DIR}/src/documents/workbook/xls/ole2_file.cpp
                     ${CMAKE_SOURCE_DIR}/tests/support/xls_fixtures.cpp)
set_property(SOURCE ${ZELT_GSF_SOURCES} APPEND PROPERTY INCLUDE_DIRECTORIES ${GSF_INCLUDE_DIRS})
set_property(SOURCE ${ZELT_GSF_SOURCES} APPEND PROPERTY COMPILE_OPTIONS ${GSF_CFLAGS_OTHER})
target_link_libraries(zelt_core PRIVATE ${GSF_LINK_LIBRARIES})
