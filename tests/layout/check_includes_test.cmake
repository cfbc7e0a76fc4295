# The include check on small trees of its own: one that runs one way passes,
# and each kind of circle, an include against the layers, or a way into
# port/msvc_abi/ other than the Microsoft-ABI build's, fails it and is named.
# Usage: cmake -DCHECK=check_includes.cmake -DWORK_DIR=... -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")

# run_check(NAME EXPECTED): runs the check on the tree WORK_DIR/NAME (with
# the -D options in check_definitions) and wants its output to hold
# EXPECTED, or to pass when EXPECTED is "passes".
function(run_check name expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/${name} ${check_definitions} -P ${CHECK}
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

# check_tree(NAME EXPECTED FILE INCLUDES FILE INCLUDES ...): writes each
# FILE (under tools/t/ unless it names a layer) including the files of
# INCLUDES (a ,-list, "-" for none; <name> for an include in angle
# brackets), then runs the check on the tree.
function(check_tree name expected)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  set(arguments ${ARGN})
  while(arguments)
    list(POP_FRONT arguments file includes)
    set(text "")
    string(REPLACE "," ";" includes "${includes}")
    foreach(included IN LISTS includes)
      if(included MATCHES "^<")
        string(APPEND text "#include ${included}\n")
      elseif(NOT included STREQUAL "-")
        string(APPEND text "#include \"${included}\"\n")
      endif()
    endforeach()
    file(WRITE ${tree}/${file} "${text}")
  endwhile()
  run_check(${name} "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# check_build_tree(NAME EXPECTED FILE TEXT FILE TEXT ...): a tree of build
# files (the sources of a tree that passes) with the given lines, checked.
function(check_build_tree name expected)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/port/msvc_abi/runtime/entry.cpp "#include <windows.h>\n#include \"module.h\"\n")
  file(WRITE ${tree}/port/msvc_abi/runtime/module.h "")
  set(arguments ${ARGN})
  while(arguments)
    list(POP_FRONT arguments file text)
    file(WRITE ${tree}/${file} "${text}")
  endwhile()
  run_check(${name} "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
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

# The Microsoft-ABI build's own folder: its files include each other through
# the toolchain's include path and a file beside them in quotes, no more.
check_tree(port_apart passes
  port/msvc_abi/include/vcruntime_new.h <vcruntime.h>
  port/msvc_abi/include/vcruntime.h <sal.h>
  port/msvc_abi/runtime/dll_entry.cpp <windows.h>,module.h
  port/msvc_abi/runtime/module.h -
  tests/windows/runtime_test.cpp <new>,<vcruntime_new.h>)
check_tree(port_reaches_a_layer "port/msvc_abi/runtime/x.cpp includes \"runtime/numeric_series.h\", not a file beside it"
  port/msvc_abi/runtime/x.cpp runtime/numeric_series.h
  runtime/numeric_series.h -)
check_tree(port_reaches_a_layer_in_angles "port/msvc_abi/include/x.h includes <host/sys_func_base.h> of the project"
  port/msvc_abi/include/x.h <host/sys_func_base.h>
  host/sys_func_base.h -)
check_tree(port_reaches_up_a_folder "port/msvc_abi/runtime/x.cpp includes \"../include/new.h\", not a file beside it"
  port/msvc_abi/runtime/x.cpp ../include/new.h
  port/msvc_abi/include/new.h -)
check_tree(test_includes_port "tests/windows/x.cpp includes \"port/msvc_abi/include/new.h\" by its path in port/"
  tests/windows/x.cpp port/msvc_abi/include/new.h
  port/msvc_abi/include/new.h -)
check_tree(layer_includes_port_in_angles "plugin/x.cpp includes \"msvc_abi/runtime/module.h\" by its path in port/"
  plugin/x.cpp <msvc_abi/runtime/module.h>)

set(toolchain "set(flags -imsvc \${CMAKE_CURRENT_LIST_DIR}/../../port/msvc_abi/include)\n")
set(msvc_abi "add_library(wma_msvc_runtime STATIC port/msvc_abi/runtime/entry.cpp)\n")
set(top "if(WMA_MSVC_ABI)\n  # the runtime\n  include(cmake/MsvcAbi.cmake)\nendif()\n")
check_build_tree(port_built_by_its_toolchain passes
  CMakeLists.txt "${top}"
  cmake/MsvcAbi.cmake "${msvc_abi}"
  cmake/toolchains/i686-pc-windows-msvc.cmake "${toolchain}")
check_build_tree(port_runtime_in_every_build "tests/CMakeLists.txt names port/msvc_abi/runtime"
  CMakeLists.txt "${top}"
  cmake/MsvcAbi.cmake "${msvc_abi}"
  tests/CMakeLists.txt "add_library(t STATIC \${PROJECT_SOURCE_DIR}/port/msvc_abi/runtime/entry.cpp)\n")
check_build_tree(port_headers_in_another_toolchain "cmake/toolchains/i686-w64-mingw32.cmake names port/msvc_abi/include"
  CMakeLists.txt "${top}"
  cmake/toolchains/i686-pc-windows-msvc.cmake "${toolchain}"
  cmake/toolchains/i686-w64-mingw32.cmake "${toolchain}")
check_build_tree(port_runtime_unconditional "CMakeLists.txt includes cmake/MsvcAbi.cmake other than"
  CMakeLists.txt "if(WIN32)\nendif()\ninclude(cmake/MsvcAbi.cmake)\n"
  cmake/MsvcAbi.cmake "${msvc_abi}")
check_build_tree(port_runtime_under_another_condition "CMakeLists.txt includes cmake/MsvcAbi.cmake other than"
  CMakeLists.txt "if(WIN32)\n  include(cmake/MsvcAbi.cmake)\nendif()\n"
  cmake/MsvcAbi.cmake "${msvc_abi}")
check_build_tree(port_runtime_from_a_subfolder "tools/x/CMakeLists.txt includes cmake/MsvcAbi.cmake other than"
  CMakeLists.txt "${top}"
  tools/x/CMakeLists.txt "if(WMA_MSVC_ABI)\n  include(\${PROJECT_SOURCE_DIR}/cmake/MsvcAbi.cmake)\nendif()\n"
  cmake/MsvcAbi.cmake "${msvc_abi}")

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
message(STATUS "the include check passes a tree that runs one way, names every circle and holds port/ apart")
