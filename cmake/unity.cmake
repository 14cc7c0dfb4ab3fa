# Unity build by folder: the sources of one folder compile as one translation
# unit, so the heavy headers (the JSON library above all) are parsed, and their
# templates made, once a folder instead of once a file. Only files of one
# folder ever meet, and always the same ones, so a name that a file keeps to
# itself (an unnamed namespace's helper, a constant) must be unique within its
# folder, and a new file can clash only with its neighbours.
# Files with compile settings of their own (include folders, definitions,
# options) are compiled alone, as CMake does for any unity build.
option(ZELT_UNITY_BUILD "Compile the sources of each folder as one unit" ON)

function(zelt_unity_by_folder target)
  if(NOT ZELT_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    file(RELATIVE_PATH generated ${CMAKE_BINARY_DIR} ${path})
    if(relative MATCHES "^\\.\\." OR NOT generated MATCHES "^\\.\\.")
      continue()  # generated sources stay whole
    endif()
    get_filename_component(folder ${relative} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" group)
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
