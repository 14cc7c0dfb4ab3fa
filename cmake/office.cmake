# Office files (slide decks, word-processing files, workbooks) are zip archives
# of XML parts: libzip reads the archive, expat the parts as events.
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
target_link_libraries(zelt_core PUBLIC PkgConfig::EXPAT)
