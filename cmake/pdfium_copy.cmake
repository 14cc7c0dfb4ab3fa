# Copies the fetched PDFium library into the build's resources after checking
# its SHA-256, so that no other code than the pinned build is ever loaded. The
# copy is writable by its owner only: the loader refuses anything else.
file(SHA256 ${INPUT} actual)
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "PDFium library ${INPUT} has SHA-256 ${actual}, expected ${SHA256}")
endif()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${INPUT} ${OUTPUT})
file(CHMOD ${OUTPUT} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
