# Installing and packaging. Two components:
#   plugin       the plug-in and a note on the C++ runtime it needs, all a
#                deployment to a host needs
#   development  wma-run, the stand-in host library SysFuncs and a copy of
#                the plug-in beside them, to run the plug-in without a host;
#                SysFuncs carries test-double probes (recording host calls,
#                failing chosen ones) that no real host has
# cpack makes a ZIP for each (on Windows: WMA-VERSION-win32-plugin.zip, ...).
include(GNUInstallDirs)

if(WIN32 AND WMA_MSVC_FRONT_END)
  string(CONCAT WMA_RUNTIME_TEXT "the x86 Microsoft Visual C++ 2015-2022 Redistributable (MSVCP140.dll, "
    "VCRUNTIME140.dll) and the Universal C Runtime (ucrtbase.dll, part of Windows 10 and later)")
elseif(WIN32)
  list(JOIN WMA_RUNTIME_DLLS ", " WMA_RUNTIME_TEXT)
  set(WMA_RUNTIME_TEXT "the mingw-w64 runtime DLLs ${WMA_RUNTIME_TEXT}")
else()
  set(WMA_RUNTIME_TEXT "that compiler's shared libstdc++ (libstdc++.so.6) and libgcc_s")
endif()
set(WMA_PLUGIN_FILE $<TARGET_FILE_NAME:WMA>)
configure_file(${PROJECT_SOURCE_DIR}/plugin/RUNTIME.txt.in ${PROJECT_BINARY_DIR}/RUNTIME.txt.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/RUNTIME.txt INPUT ${PROJECT_BINARY_DIR}/RUNTIME.txt.in)

if(WIN32)
  set(WMA_PLUGIN_DESTINATION .)
  set(WMA_TOOLS_DESTINATION .)
else()
  set(WMA_PLUGIN_DESTINATION ${CMAKE_INSTALL_LIBDIR}/wma)
  set(WMA_TOOLS_DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(TARGETS WMA LIBRARY DESTINATION ${WMA_PLUGIN_DESTINATION} COMPONENT plugin)
install(FILES ${PROJECT_BINARY_DIR}/RUNTIME.txt DESTINATION ${WMA_PLUGIN_DESTINATION} COMPONENT plugin)

# wma-run finds the plug-in and SysFuncs beside itself.
if(NOT WIN32)
  set_target_properties(wma-run PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(TARGETS wma-run SysFuncs
  RUNTIME DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development
  LIBRARY DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development)
install(TARGETS WMA LIBRARY DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development)
if(WIN32 AND WMA_RUNTIME_DLLS)
  # The mingw-w64 runtime the programs need, which a Windows machine lacks.
  list(TRANSFORM WMA_RUNTIME_DLLS PREPEND ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ OUTPUT_VARIABLE WMA_RUNTIME_FILES)
  install(FILES ${WMA_RUNTIME_FILES} DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development)
endif()

set(CPACK_PACKAGE_NAME WMA)
set(CPACK_PACKAGE_VENDOR "WMA")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL plugin development)
if(WIN32)
  set(CPACK_SYSTEM_NAME win32)
endif()
include(CPack)
cpack_add_component(plugin DISPLAY_NAME "WMA plug-in"
  DESCRIPTION "The plug-in and RUNTIME.txt, the C++ runtime it needs from the host: all a deployment needs.")
cpack_add_component(development DISPLAY_NAME "WMA development tools"
  DESCRIPTION "wma-run, the stand-in host library SysFuncs and a copy of the plug-in, to run the plug-in without a \
host. SysFuncs is a test double: besides the host's functions it records the host calls a plug-in makes and fails \
chosen ones (CHostData in sysfuncs/host_data.h); no real host has those.")
