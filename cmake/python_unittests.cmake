# add_python_unittests(<prefix> <script> [ARGS <arg>...] [PROPERTIES <name> <value>...])
#
# One ctest entry <prefix>.<Class>.<method> for every test that unittest's
# loader finds in <script>, listed when CMake configures (list_unittests.py),
# so that a test added to the script runs without being named here, ctest
# runs the tests in parallel and names the one that fails. Each entry runs
# `<script> <arg>... <Class>.<method>`; a test that skips itself shows as
# skipped. Editing the script configures again.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MELDOR_LIST_UNITTESTS ${CMAKE_CURRENT_LIST_DIR}/list_unittests.py)

function(add_python_unittests prefix script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ARGS;PROPERTIES")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${MELDOR_LIST_UNITTESTS} ${script}
                  OUTPUT_VARIABLE ids ERROR_VARIABLE problem RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${script}: its tests cannot be listed:\n${problem}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  string(REPLACE "\n" ";" ids "${ids}")
  foreach(id IN LISTS ids)
    add_test(NAME ${prefix}.${id} COMMAND ${Python3_EXECUTABLE} ${script} ${arg_ARGS} ${id})
    set_tests_properties(${prefix}.${id} PROPERTIES SKIP_REGULAR_EXPRESSION "OK \\(skipped=1\\)" ${arg_PROPERTIES})
  endforeach()
endfunction()
