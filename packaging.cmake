# `cpack -G DEB` in a build folder makes a Debian package of what
# `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME meldor)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds and inspects DOS self-extracting install kits")
set(CPACK_PACKAGE_DESCRIPTION
    "meldor-pack packs a DOS package into one executable that unpacks itself on a DOS machine, in an emulator or \
in a DOS window, and lists, tests and unpacks such kits on a modern machine. The package holds meldor-pack, the \
host builds of the self-extractor (meldor) and of the yes/no question for batch files (askyn), and their DOS \
programs MELDOR.EXE and ASKYN.EXE under share/meldor.")
set(CPACK_PACKAGE_CONTACT "Meldor maintainers <meldor@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 11), libgcc-s1")
if(MELDOR_ZIP_TAR)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libarchive13 (>= 3.6)")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
