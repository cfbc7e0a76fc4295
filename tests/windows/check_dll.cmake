# Fails unless a Windows plug-in's export table names it NAME (its file
# name) and lists Execute alone, undecorated, and unless it imports the
# shared C++ runtime rather than carrying a runtime of its own, and nothing
# but that runtime, the system and the host library SysFuncs.dll.
# RUNTIME names that runtime:
#   mingw  libstdc++-6.dll, and whatever else mingw-w64 links
#   msvc   vcruntime140.dll, the UCRT (ucrtbase.dll, or its api-ms-win-crt-*
#          sets as Microsoft's import libraries name it) and kernel32.dll,
#          for the entry point and the stack cookie; msvcp140.dll and
#          SysFuncs.dll at most besides
# CALLS_HOST: the plug-in calls the host, so it imports SysFuncs.dll too,
# and with msvc msvcp140.dll, for the standard strings it hands the host.
# Usage: cmake -DOBJDUMP=... -DPLUGIN=... -DNAME=... -DRUNTIME=mingw|msvc [-DCALLS_HOST=ON]
#          -P check_dll.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PLUGIN} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PLUGIN} failed")
endif()

string(REGEX MATCH "\nName[ \t]+[0-9a-fA-F]+ ([^\n]*)" _ "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL NAME)
  message(FATAL_ERROR "the export table names the library '${CMAKE_MATCH_1}', not ${NAME}")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[[^\n]*\n)*)" _ "${dump}")
string(REGEX MATCHALL "\\] [^\n]+" exports "${CMAKE_MATCH_1}")
if(NOT exports STREQUAL "] Execute")
  message(FATAL_ERROR "the plug-in must export Execute alone; its name table holds: ${exports}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(TRANSFORM imports TOLOWER OUTPUT_VARIABLE names)
set(host "")
if(CALLS_HOST)
  set(host "sysfuncs.dll")
endif()
if(RUNTIME STREQUAL "mingw")
  foreach(required ${host} "libstdc++-6.dll")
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
  set(allowed kernel32.dll msvcp140.dll sysfuncs.dll vcruntime140.dll)
  set(required kernel32.dll vcruntime140.dll)
  set(wanted "vcruntime140.dll, the UCRT and kernel32.dll, at most msvcp140.dll and SysFuncs.dll besides,")
  if(CALLS_HOST)
    set(required ${allowed})
    set(wanted "SysFuncs.dll, msvcp140.dll, vcruntime140.dll, the UCRT and kernel32.dll")
  endif()
  set(fits TRUE)
  foreach(name IN LISTS others)
    if(NOT name IN_LIST allowed)
      set(fits FALSE)
    endif()
  endforeach()
  foreach(name IN LISTS required)
    if(NOT name IN_LIST others)
      set(fits FALSE)
    endif()
  endforeach()
  if(NOT ucrt OR NOT fits)
    message(FATAL_ERROR "the plug-in must import ${wanted} and nothing else; it imports: ${imports}")
  endif()
else()
  message(FATAL_ERROR "RUNTIME must be mingw or msvc, not '${RUNTIME}'")
endif()
message(STATUS "${PLUGIN}: exports Execute alone; imports ${imports}")
