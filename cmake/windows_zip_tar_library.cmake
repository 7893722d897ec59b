# The zip and tar library of the Windows build: libarchive, zlib and liblzma
# as static libraries in MELDOR_WINDOWS_DEPS (cmake/windows_deps.sh builds
# them there). Defines LibArchive::LibArchive and LibArchive_FOUND as
# find_package(LibArchive) does; where the folder holds no libarchive.a the
# build goes on without zips and tars.
set(MELDOR_WINDOWS_DEPS "${PROJECT_SOURCE_DIR}/build-windows-deps" CACHE PATH
    "Static libarchive, zlib and liblzma for Windows (cmake/windows_deps.sh)")
if(EXISTS "${MELDOR_WINDOWS_DEPS}/lib/libarchive.a")
  add_library(LibArchive::LibArchive STATIC IMPORTED)
  set_target_properties(LibArchive::LibArchive PROPERTIES
    IMPORTED_LOCATION "${MELDOR_WINDOWS_DEPS}/lib/libarchive.a"
    INTERFACE_INCLUDE_DIRECTORIES "${MELDOR_WINDOWS_DEPS}/include"
    INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC
    INTERFACE_LINK_LIBRARIES "${MELDOR_WINDOWS_DEPS}/lib/libz.a;${MELDOR_WINDOWS_DEPS}/lib/liblzma.a")
  set(LibArchive_FOUND TRUE)
  message(STATUS "meldor-pack with zip and tar: libarchive from ${MELDOR_WINDOWS_DEPS}")
else()
  message(STATUS "meldor-pack without zip and tar: no ${MELDOR_WINDOWS_DEPS}/lib/libarchive.a (cmake/windows_deps.sh builds it)")
endif()
