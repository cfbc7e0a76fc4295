# Fails unless every project include runs one way down the layers:
#   plugin -> formulas -> runtime -> host, the stand-in host (sysfuncs) on
#   host alone, and the loader and the tools above them, driving the plug-in
#   as a host does, without its code.
# Usage: cmake -DSOURCE_DIR=... -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_host host)
set(allowed_runtime runtime host)
set(allowed_formulas formulas runtime host)
set(allowed_plugin plugin formulas runtime host)
set(allowed_sysfuncs sysfuncs host)
set(allowed_loader loader host)
set(allowed_tools tools loader sysfuncs host)

set(broken "")
foreach(layer host runtime formulas plugin sysfuncs loader tools)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]*)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]+" folder "${included}")
      if(NOT included MATCHES "/" OR NOT folder IN_LIST allowed_${layer})
        string(APPEND broken "\n  ${source} includes \"${included}\"")
      endif()
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "includes against the direction of the layers:${broken}")
endif()
message(STATUS "every include runs down the layers")
