# Every library reaches the headers of the libraries it links and no others:
# meldor_include_root() gives a library an include folder in the build tree
# that holds links to its own headers only, each under its path from the top
# of the sources. "pack/kit/texts.h" is found by the kit library and those
# that link it, and by nothing else, so that an include against the layers
# fails to compile. (tests/layers/include_arrows.py checks the finer arrows
# and prints them all.)
#
# meldor_include_root(TARGET [FOLDERS folder...] [HEADERS_IN folder...] [FILES header...])
#   FOLDERS     whole folders, their subfolders too ("pack/kit")
#   HEADERS_IN  the headers directly in a folder, not its subfolders ("dos")
#   FILES       single headers
# Paths are from the top of the sources. The library's users see the folder
# when the library is linked PUBLIC or it is their own dependency.
function(meldor_include_root target)
  cmake_parse_arguments(PARSE_ARGV 1 root "" "" "FOLDERS;HEADERS_IN;FILES")
  set(include_folder ${CMAKE_BINARY_DIR}/include/${target})
  set(entries ${root_FOLDERS} ${root_FILES})
  foreach(folder ${root_HEADERS_IN})
    # A header added later makes the build configure again and link it.
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND entries ${headers})
  endforeach()
  foreach(entry ${entries})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${entry})
      message(FATAL_ERROR "meldor_include_root(${target}): no ${entry} in the sources")
    endif()
    get_filename_component(parent ${include_folder}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${entry} ${include_folder}/${entry} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${include_folder})
endfunction()
