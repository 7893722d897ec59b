# The DOS programs for a cross build: the compilers of the target cannot make
# them, so this project is configured once more for the build machine, with
# its own compilers, in <build>/dos-host, and only its DOS targets are built
# there: the MELDOR.EXE a cross-built meldor-pack embeds is the one the
# build machine's own build makes from the same sources and flags.
include(ExternalProject)
set(DOS16_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos-host/dos CACHE INTERNAL "")
ExternalProject_Add(meldor_dos
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/dos-host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DMELDOR_TESTS=OFF -DMELDOR_WERROR=${MELDOR_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target meldor_dos askyn_dos
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${DOS16_OUTPUT_DIR}/MELDOR.EXE ${DOS16_OUTPUT_DIR}/ASKYN.EXE)
