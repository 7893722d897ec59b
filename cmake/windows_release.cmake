# The Windows release: `cmake --build --preset windows --target package`
# makes meldor-<version>-windows-x64.zip with meldor-pack.exe, the DOS
# programs MELDOR.EXE (for --stub and join) and ASKYN.EXE (for install batch
# files), the licence, a quick start for Windows users (README-windows.txt)
# and the manual pages, the last two as plain text with Windows line ends.
install(TARGETS meldor-pack RUNTIME DESTINATION .)
install(FILES ${DOS16_OUTPUT_DIR}/MELDOR.EXE ${DOS16_OUTPUT_DIR}/ASKYN.EXE DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/doc/README-windows.txt ${CMAKE_BINARY_DIR}/README-windows.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/README-windows.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

find_program(MELDOR_GROFF groff REQUIRED)
set(manual_texts "")
foreach(page meldor-pack meldor askyn)
  set(text ${CMAKE_BINARY_DIR}/manual/${page}.txt)
  # Plain ASCII without the terminal's bold and underline, and Windows line
  # ends, so that Notepad shows it as it is.
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/manual
    COMMAND ${CMAKE_COMMAND} -DGROFF=${MELDOR_GROFF} -DINPUT=${PROJECT_SOURCE_DIR}/doc/${page}.1 -DOUTPUT=${text}
            -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    COMMENT "Manual page ${page}.1 as text"
    VERBATIM)
  list(APPEND manual_texts ${text})
endforeach()
add_custom_target(manual_texts ALL DEPENDS ${manual_texts})
install(FILES ${manual_texts} DESTINATION manual)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME meldor)
set(CPACK_PACKAGE_FILE_NAME meldor-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
include(CPack)
