# The PDF object model (qpdf): PDF text when PDFium is missing, and the tests'
# PDF fixtures. Debian's libqpdf-dev; `qpdf --check` checks the fixtures.
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
target_link_libraries(zelt_core PUBLIC PkgConfig::QPDF)
find_program(ZELT_QPDF_TOOL qpdf REQUIRED)
