# Formula plug-ins: one call makes a plug-in a host can load, and one call
# gives it every check of a plug-in.
#
# wma_add_formula_plugin(NAME SOURCES source... [CODE object_library]
#                        [DESCRIPTION text] [COMPONENT name] [NO_INSTALL])
#   Makes the module NAME (NAME.so, NAME.dll: no prefix) that exports
#   Execute and nothing else, linked against the host library SysFuncs and
#   the formula runtime wma_runtime, and built under the formula
#   arithmetic's floating-point rules (docs/plugins.md):
#   - its SOURCES, the plug-in's own files with its entry point first,
#     compiled with the runtime's sources after the entry point as one
#     translation unit, and with GCC as the whole program, Execute its one
#     entry: every call between its files
#     inlines into Execute on every platform, without link-time optimisation
#     (which mingw-w64 cannot link). With WMA_PLUGIN_ONE_UNIT off (coverage),
#     it links the objects of CODE, an object library of the same sources
#     that the tests link, so that every line has one set of counters; a
#     plug-in without CODE compiles its sources one by one;
#   - hidden visibility, and on ELF the version script plugin/exports.map
#     and every symbol resolved at link time (but under the sanitizers,
#     whose runtime, with clang, lives in the executable);
#   - position-fixed code with WMA_PLUGIN_PIC off, as a Windows DLL is;
#   - on Windows a version resource: the project's version, NAME as the
#     product, DESCRIPTION (the project's description by default);
#   - unless NO_INSTALL: the install component COMPONENT ("plugin" by
#     default), which holds the plug-in and NAME's note on its C++ runtime,
#     RUNTIME.txt, and a ZIP of its own (cmake/Packaging.cmake); a copy goes
#     into the development component beside wma-run. Each installed plug-in
#     needs a component of its own, since each carries its RUNTIME.txt.
#   The target's WMA_PLUGIN_DESCRIPTION property holds its description.
#
# wma_add_plugin_checks(TARGET [CALLS_HOST] [FLOATING_POINT])
#   Adds the tests that hold for every plug-in, named TARGET_<check>, each
#   taking the plug-in's file and name from TARGET: it exports Execute alone;
#   on 32-bit x86 it computes without the x87 unit; a Windows DLL names
#   itself by its file, imports the shared C++ runtime (none carried inside)
#   and carries its version resource; an installed plug-in installs into its
#   component alone and runs from there. CALLS_HOST: it calls the host, so
#   it imports SysFuncs and the standard library the host's strings need.
#   FLOATING_POINT: it computes in double, so its code holds SSE2 double
#   arithmetic. Call it from tests/, where enable_testing() is in force.
include_guard(GLOBAL)
include(GNUInstallDirs)

# What RUNTIME.txt says a plug-in of this build needs.
if(WIN32 AND WMA_MSVC_FRONT_END)
  string(CONCAT WMA_RUNTIME_TEXT "the x86 Microsoft Visual C++ 2015-2022 Redistributable (MSVCP140.dll, "
    "VCRUNTIME140.dll) and the Universal C Runtime (ucrtbase.dll, part of Windows 10 and later)")
elseif(WIN32)
  list(JOIN WMA_RUNTIME_DLLS ", " WMA_RUNTIME_TEXT)
  set(WMA_RUNTIME_TEXT "the mingw-w64 runtime DLLs ${WMA_RUNTIME_TEXT}")
else()
  set(WMA_RUNTIME_TEXT "that compiler's shared libstdc++ (libstdc++.so.6) and libgcc_s")
endif()

if(WIN32)
  set(WMA_PLUGIN_DESTINATION .)
  set(WMA_TOOLS_DESTINATION .)
else()
  set(WMA_PLUGIN_DESTINATION ${CMAKE_INSTALL_LIBDIR}/wma)
  set(WMA_TOOLS_DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(WMA_FORMULA_PLUGIN_DIR ${CMAKE_CURRENT_LIST_DIR}/../plugin)
if(WIN32)
  enable_language(RC)
endif()

function(wma_add_formula_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_INSTALL" "CODE;DESCRIPTION;COMPONENT" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "wma_add_formula_plugin(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "wma_add_formula_plugin(${name}) needs SOURCES")
  endif()
  if(NOT DEFINED arg_DESCRIPTION)
    set(arg_DESCRIPTION "${PROJECT_DESCRIPTION}")
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT plugin)
  endif()
  set(generated ${PROJECT_BINARY_DIR}/plugins/${name})

  # The DLL's version resource: file and product version, name, description.
  set(resource "")
  if(WIN32)
    set(WMA_PLUGIN_NAME ${name})
    set(WMA_PLUGIN_FILE_NAME ${name}${CMAKE_SHARED_MODULE_SUFFIX})
    set(WMA_PLUGIN_DESCRIPTION "${arg_DESCRIPTION}")
    configure_file(${WMA_FORMULA_PLUGIN_DIR}/version.rc.in ${generated}/version.rc @ONLY)
    set(resource ${generated}/version.rc)
  endif()

  if(WMA_PLUGIN_ONE_UNIT)
    # The unit holds the entry point (the first of SOURCES), the runtime's
    # sources, then the rest: the order in which the compilers lay out WMA's
    # code, whose figures and DLL sizes are checked. (Linked alone, the
    # runtime's sources would come last.)
    get_target_property(runtime_sources wma_runtime INTERFACE_SOURCES)
    list(POP_FRONT arg_SOURCES entry)
    add_library(${name} MODULE ${entry} ${runtime_sources} ${arg_SOURCES} ${resource})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -fwhole-program)
    endif()
  elseif(arg_CODE)
    add_library(${name} MODULE $<TARGET_OBJECTS:${arg_CODE}> ${resource})
  else()
    add_library(${name} MODULE ${arg_SOURCES} ${resource})
  endif()
  # The runtime's sources join the plug-in's own, in its one unit; CODE's
  # objects hold them already.
  if(WMA_PLUGIN_ONE_UNIT OR NOT arg_CODE)
    target_link_libraries(${name} PRIVATE wma_runtime)
  endif()
  target_link_libraries(${name} PRIVATE SysFuncs wma_float_rules wma_flags)
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ${WMA_PLUGIN_PIC} WMA_PLUGIN_DESCRIPTION "${arg_DESCRIPTION}")
  if(NOT WMA_PLUGIN_PIC AND NOT WIN32)
    # Compilers that make position-independent code by default are told not
    # to; calls out of the plug-in then take the address the loader writes
    # into the call itself, not a table of addresses.
    target_compile_options(${name} PRIVATE -fno-pic)
    set_target_properties(${name} PROPERTIES WMA_POSITION_FIXED ON)
    target_link_options(${name} PRIVATE LINKER:-z,notext)
  endif()
  if(NOT WIN32 AND NOT APPLE)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${WMA_FORMULA_PLUGIN_DIR}/exports.map")
    if(NOT WMA_SANITIZE)
      target_link_options(${name} PRIVATE "LINKER:--no-undefined")
    endif()
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN"
      LINK_DEPENDS ${WMA_FORMULA_PLUGIN_DIR}/exports.map)
  endif()

  if(arg_NO_INSTALL)
    return()
  endif()
  get_property(taken GLOBAL PROPERTY WMA_PLUGIN_COMPONENTS)
  if(arg_COMPONENT IN_LIST taken OR arg_COMPONENT STREQUAL "development")
    message(FATAL_ERROR "wma_add_formula_plugin(${name}): the install component '${arg_COMPONENT}' is taken; "
      "give the plug-in a COMPONENT of its own")
  endif()
  set_property(GLOBAL APPEND PROPERTY WMA_PLUGIN_COMPONENTS ${arg_COMPONENT})
  set_property(GLOBAL PROPERTY WMA_PLUGIN_OF_COMPONENT_${arg_COMPONENT} ${name})
  set_target_properties(${name} PROPERTIES WMA_PLUGIN_COMPONENT ${arg_COMPONENT})

  # The note on the C++ runtime, naming the plug-in's file.
  set(WMA_PLUGIN_NAME ${name})
  set(WMA_PLUGIN_DESCRIPTION "${arg_DESCRIPTION}")
  set(WMA_PLUGIN_FILE $<TARGET_FILE_NAME:${name}>)
  configure_file(${WMA_FORMULA_PLUGIN_DIR}/RUNTIME.txt.in ${generated}/RUNTIME.txt.in @ONLY)
  file(GENERATE OUTPUT ${generated}/RUNTIME.txt INPUT ${generated}/RUNTIME.txt.in)

  install(TARGETS ${name} LIBRARY DESTINATION ${WMA_PLUGIN_DESTINATION} COMPONENT ${arg_COMPONENT})
  install(FILES ${generated}/RUNTIME.txt DESTINATION ${WMA_PLUGIN_DESTINATION} COMPONENT ${arg_COMPONENT})
  install(TARGETS ${name} LIBRARY DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development)
endfunction()

set(WMA_PLUGIN_CHECKS_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests)

function(wma_add_plugin_checks target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CALLS_HOST;FLOATING_POINT" "" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "wma_add_plugin_checks(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(checks ${WMA_PLUGIN_CHECKS_DIR})
  set(plugin $<TARGET_FILE:${target}>)

  # Formula arithmetic on SSE2, never on the x87 unit, in every 32-bit x86
  # build.
  if(WMA_X86_32)
    add_test(NAME ${target}_computes_without_x87
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPLUGIN=${plugin} -DFLOATING_POINT=${arg_FLOATING_POINT}
              -P ${checks}/plugin/check_no_x87.cmake)
  endif()

  if(NOT WIN32)
    add_test(NAME ${target}_exports_only_execute
      COMMAND ${CMAKE_COMMAND} -DPLUGIN=${plugin} -P ${checks}/plugin/check_exports.cmake)
  elseif(CMAKE_CROSSCOMPILING)
    # The DLL: its export table and imports, and its version resource.
    find_program(MINGW_OBJDUMP NAMES i686-w64-mingw32-objdump objdump REQUIRED)
    add_test(NAME ${target}_dll_exports_and_imports
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DPLUGIN=${plugin}
              -DNAME=$<TARGET_FILE_NAME:${target}> -DRUNTIME=$<IF:$<BOOL:${WMA_MSVC_FRONT_END}>,msvc,mingw>
              -DCALLS_HOST=${arg_CALLS_HOST} -P ${checks}/windows/check_dll.cmake)
    add_test(NAME ${target}_dll_version_resource
      COMMAND ${Python3_EXECUTABLE} ${checks}/windows/check_version.py ${plugin} ${PROJECT_VERSION}
              $<TARGET_FILE_BASE_NAME:${target}> $<TARGET_FILE_NAME:${target}>
              "$<TARGET_PROPERTY:${target},WMA_PLUGIN_DESCRIPTION>")
  endif()

  # What cmake --install puts where: the plug-in's component, and the
  # development tools that run it.
  get_target_property(component ${target} WMA_PLUGIN_COMPONENT)
  if(component)
    add_test(NAME ${target}_install_components
      COMMAND ${Python3_EXECUTABLE} ${checks}/install/check_install.py ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
              $<CONFIG> ${CMAKE_CURRENT_BINARY_DIR}/installed/${target} ${component} $<TARGET_FILE_NAME:${target}>
              ${plugin} $<TARGET_FILE:wma-run> $<IF:$<BOOL:${CMAKE_CROSSCOMPILING_EMULATOR}>,0,1>
              ${PROJECT_SOURCE_DIR}/data/daily-ohlcv.csv)
  endif()
endfunction()
