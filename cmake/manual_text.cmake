# cmake -DGROFF=groff -DINPUT=page.1 -DOUTPUT=page.txt -P manual_text.cmake
# A manual page as plain text with Windows line ends.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${INPUT}
                OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE messages)
if(failed OR NOT messages STREQUAL "")
  message(FATAL_ERROR "groff on ${INPUT}: ${messages}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
