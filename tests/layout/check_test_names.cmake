# Fails when a test of the build in BINARY_DIR has a name past 100
# characters, or one that carries what a parameter printed (gtest's
# "# GetParam() = ...", bytes, addresses), which differs between builds and
# cannot be pasted into ctest -R.
# Usage: cmake -DCTEST=... -DBINARY_DIR=... -P check_test_names.cmake
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BINARY_DIR} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ctest -N failed in ${BINARY_DIR}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(broken "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *Test +#[0-9]+: (.*)$")
    continue()
  endif()
  string(REGEX REPLACE " \\(Disabled\\)$" "" name "${CMAKE_MATCH_1}")  # ctest's own mark
  math(EXPR count "${count} + 1")
  string(LENGTH "${name}" length)
  if(length GREATER 100)
    string(APPEND broken "\n  ${length} characters: ${name}")
  elseif(name MATCHES "[#<>=]| |0x[0-9a-fA-F]")
    string(APPEND broken "\n  what a parameter printed: ${name}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no test in ${BINARY_DIR}")
endif()
if(broken)
  message(FATAL_ERROR "test names that are too long or differ between builds:${broken}")
endif()
message(STATUS "${count} test names, each within 100 characters and made of the case's own words")
