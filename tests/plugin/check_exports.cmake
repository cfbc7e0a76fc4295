# Fails unless the plug-in's dynamic symbol table defines Execute and
# nothing else.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${PLUGIN}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PLUGIN}")
endif()
string(REGEX REPLACE "[0-9a-fA-F]+ [A-Za-z] " "" names "${symbols}")
string(STRIP "${names}" names)
if(NOT names STREQUAL "Execute")
  message(FATAL_ERROR "${PLUGIN} must export Execute alone; it defines:\n${symbols}")
endif()
message(STATUS "${PLUGIN} exports: ${names}")
