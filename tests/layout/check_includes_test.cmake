# The include check on small trees of its own: one that runs one way passes,
# and each kind of circle, or an include against the layers, fails it and
# is named.
# Usage: cmake -DCHECK=check_includes.cmake -DWORK_DIR=... -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")

# check_tree(NAME EXPECTED FILE INCLUDES FILE INCLUDES ...): writes each
# FILE (under tools/t/ unless it names a layer) including the files of
# INCLUDES (a ;-list, "-" for none), runs the check on the tree (with the
# -D options in check_definitions) and wants its output to hold EXPECTED,
# or to pass when EXPECTED is "passes".
function(check_tree name expected)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  set(arguments ${ARGN})
  while(arguments)
    list(POP_FRONT arguments file includes)
    set(text "")
    string(REPLACE "," ";" includes "${includes}")
    foreach(included IN LISTS includes)
      if(NOT included STREQUAL "-")
        string(APPEND text "#include \"${included}\"\n")
      endif()
    endforeach()
    file(WRITE ${tree}/${file} "${text}")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} ${check_definitions} -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "passes")
    if(NOT status EQUAL 0)
      set(failures "${failures}\n  ${name}: refused a tree that runs one way:\n${output}" PARENT_SCOPE)
    endif()
  elseif(status EQUAL 0)
    set(failures "${failures}\n  ${name}: passed" PARENT_SCOPE)
  else()
    string(FIND "${output}" "${expected}" at)
    if(at LESS 0)
      set(failures "${failures}\n  ${name}: does not say '${expected}':\n${output}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

check_tree(one_way passes
  tools/t/a/x.h tools/t/b/y.h
  tools/t/a/x.cpp tools/t/a/x.h,tools/t/a/z.h
  tools/t/a/z.h -
  tools/t/b/y.h -
  tools/t/b/y_posix.cpp tools/t/b/y.h
  tools/t/b/y_windows.cpp tools/t/b/y.h)

# Only the sources close the circle: no header includes another in one.
check_tree(components_in_a_circle "tools/t/a/x -> tools/t/a/y -> tools/t/a/x"
  tools/t/a/x.h -
  tools/t/a/x.cpp tools/t/a/x.h,tools/t/a/y.h
  tools/t/a/y.h -
  tools/t/a/y.cpp tools/t/a/y.h,tools/t/a/x.h)

# A platform's source belongs to its header's component.
check_tree(platform_source_in_a_circle "tools/t/a/files -> tools/t/a/text -> tools/t/a/files"
  tools/t/a/files.h -
  tools/t/a/files_windows.cpp tools/t/a/files.h,tools/t/a/text.h
  tools/t/a/text.h -
  tools/t/a/text.cpp tools/t/a/files.h)

# No two components in a circle, but their folders are.
check_tree(folders_in_a_circle "between folders: tools/t/a -> tools/t/b -> tools/t/a"
  tools/t/a/x.h -
  tools/t/a/w.cpp tools/t/b/y.h
  tools/t/b/y.h -
  tools/t/b/z.cpp tools/t/a/x.h)

check_tree(against_the_layers "tools/t/x.cpp includes \"plugin/execute.h\""
  tools/t/x.cpp plugin/execute.h
  plugin/execute.h -)

# The loader and the tools both stand on platform/.
check_tree(platform_below_the_loader_and_the_tools passes
  platform/text.h -
  platform/text.cpp platform/text.h
  loader/load.cpp platform/text.h,loader/load.h
  loader/load.h -
  tools/t/a/x.cpp platform/text.h,loader/load.h)

# platform/ stands on nothing of the project's, and the plug-in's layers and
# the stand-in host do not stand on it.
foreach(pair "platform/text.cpp;loader/load.h" "platform/text.cpp;tools/t/x.h" "platform/text.cpp;host/h.h"
             "runtime/r.cpp;platform/text.h" "sysfuncs/s.cpp;platform/text.h")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(MAKE_C_IDENTIFIER "${from}_${to}" name)
  check_tree(${name} "${from} includes \"${to}\""
    ${from} ${to}
    ${to} -)
endforeach()

check_tree(components_in_a_circle_in_platform "platform/a -> platform/b -> platform/a"
  platform/a.h -
  platform/a_windows.cpp platform/a.h,platform/b.h
  platform/b.h -
  platform/b.cpp platform/b.h,platform/a.h)

# A table of layers that lets two stand on each other is refused, whatever
# the files include.
file(WRITE ${WORK_DIR}/circular_table.cmake "set(allowed_platform platform loader)\n")
set(check_definitions -DLAYER_TABLE=${WORK_DIR}/circular_table.cmake)
check_tree(layers_table_in_a_circle "the layers' table has a circle: platform -> loader -> platform"
  platform/text.h -)
set(check_definitions "")

if(failures)
  message(FATAL_ERROR "the include check is wrong:${failures}")
endif()
message(STATUS "the include check passes a tree that runs one way and names every circle")
