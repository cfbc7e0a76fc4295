# Fails unless the Windows plug-in's export table names it WMA.dll and lists
# Execute alone, undecorated, and unless it imports SysFuncs.dll and the
# shared C++ runtime rather than carrying a runtime of its own.
# RUNTIME names that runtime:
#   mingw  libstdc++-6.dll, and whatever else mingw-w64 links
#   msvc   exactly msvcp140.dll, vcruntime140.dll, the UCRT (ucrtbase.dll,
#          or its api-ms-win-crt-* sets as Microsoft's import libraries name
#          it) and kernel32.dll, for the entry point and the stack cookie
# Usage: cmake -DOBJDUMP=... -DPLUGIN=... -DRUNTIME=mingw|msvc -P check_dll.cmake
cmake_minimum_required(VERSION 3.25)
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
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(TRANSFORM imports TOLOWER OUTPUT_VARIABLE names)
if(RUNTIME STREQUAL "mingw")
  foreach(required "sysfuncs.dll" "libstdc++-6.dll")
    if(NOT required IN_LIST names)
      message(FATAL_ERROR "the plug-in does not import ${required}; it imports: ${imports}")
    endif()
  endforeach()
elseif(RUNTIME STREQUAL "msvc")
  set(ucrt "")
  set(others "")
  foreach(name IN LISTS names)
    if(name STREQUAL "ucrtbase.dll" OR name MATCHES "^api-ms-win-crt-[a-z0-9-]+\\.dll$")
      list(APPEND ucrt ${name})
    else()
      list(APPEND others ${name})
    endif()
  endforeach()
  list(SORT others)
  if(NOT ucrt OR NOT others STREQUAL "kernel32.dll;msvcp140.dll;sysfuncs.dll;vcruntime140.dll")
    message(FATAL_ERROR "the plug-in must import SysFuncs.dll, msvcp140.dll, vcruntime140.dll, the UCRT and "
      "kernel32.dll, and nothing else; it imports: ${imports}")
  endif()
else()
  message(FATAL_ERROR "RUNTIME must be mingw or msvc, not '${RUNTIME}'")
endif()
message(STATUS "${PLUGIN}: exports Execute alone; imports ${imports}")
