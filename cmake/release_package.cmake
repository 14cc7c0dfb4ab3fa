# The release package's files (`make package`, packaging/make_package.sh), as
# `cmake --install` lays them out in one version's folder:
#   bin/zelt       the start: checks the Debian packages, then runs bin/zelt-app
#   bin/zelt-app   the program, stamped and stripped when packaged
#   lib/zelt/      ONNX Runtime (cmake/onnxruntime.cmake)
#   share/zelt/    the run-time package list and the resources (PDFium)
#   share/icons/   the icon the desktop entry names
#   install.sh     the installer
install(PROGRAMS $<TARGET_FILE:zelt> DESTINATION bin RENAME zelt-app)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/launcher.sh DESTINATION bin RENAME zelt)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/install.sh DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/runtime-packages DESTINATION share/zelt)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/dev.zelt.desktop.svg DESTINATION share/icons/hicolor/scalable/apps)

# The release tests package this build's program.
add_dependencies(zelt_tests zelt)
