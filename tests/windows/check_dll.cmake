# Fails unless the Windows plug-in's export table names it WMA.dll and lists
# Execute alone, undecorated, and unless it imports SysFuncs.dll and the
# shared C++ runtime rather than carrying a runtime of its own.
execute_process(COMMAND ${OBJDUMP} -p ${PLUGIN} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PLUGIN} failed")
endif()

string(REGEX MATCH "\nName[ \t]+[0-9a-fA-F]+ ([^\n]*)" _ "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL "WMA.dll")
  message(FATAL_ERROR "the export table names the library '${CMAKE_MATCH_1}', not WMA.dll")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[[^\n]*\n)*)" _ "${dump}")
string(REGEX MATCHALL "\\] [^\n]+" exports "${CMAKE_MATCH_1}")
if(NOT exports STREQUAL "] Execute")
  message(FATAL_ERROR "the plug-in must export Execute alone; its name table holds: ${exports}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(required "SysFuncs.dll" "libstdc\\+\\+-6.dll")
  if(NOT imports MATCHES "DLL Name: ${required}")
    message(FATAL_ERROR "the plug-in does not import ${required}; it imports: ${imports}")
  endif()
endforeach()
message(STATUS "${PLUGIN}: exports Execute alone; imports ${imports}")
