# Installing and packaging. The components:
#   plugin       the plug-in WMA and a note on the C++ runtime it needs, all
#                a deployment to a host needs (each installed plug-in has a
#                component of its own)
#   development  wma-run, the stand-in host library SysFuncs and a copy of
#                each plug-in beside them, to run a plug-in without a host;
#                SysFuncs carries test-double probes (recording host calls,
#                failing chosen ones) that no real host has
# cpack makes a ZIP for each (on Windows: WMA-VERSION-win32-plugin.zip, ...).

# The plug-ins install themselves (cmake/FormulaPlugin.cmake): each into a
# component of its own and into development. Included after every plug-in
# that installs is made.
get_property(WMA_PLUGIN_COMPONENTS GLOBAL PROPERTY WMA_PLUGIN_COMPONENTS)

# wma-run finds the plug-in and SysFuncs beside itself.
if(NOT WIN32)
  set_target_properties(wma-run PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(TARGETS wma-run SysFuncs
  RUNTIME DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development
  LIBRARY DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development)
if(WIN32 AND WMA_RUNTIME_DLLS)
  # The mingw-w64 runtime the programs need, which a Windows machine lacks.
  list(TRANSFORM WMA_RUNTIME_DLLS PREPEND ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ OUTPUT_VARIABLE WMA_RUNTIME_FILES)
  install(FILES ${WMA_RUNTIME_FILES} DESTINATION ${WMA_TOOLS_DESTINATION} COMPONENT development)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${PROJECT_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${WMA_PLUGIN_COMPONENTS} development)
if(WIN32)
  set(CPACK_SYSTEM_NAME win32)
endif()
include(CPack)
foreach(component IN LISTS WMA_PLUGIN_COMPONENTS)
  get_property(plugin GLOBAL PROPERTY WMA_PLUGIN_OF_COMPONENT_${component})
  cpack_add_component(${component} DISPLAY_NAME "${plugin} plug-in"
    DESCRIPTION "The plug-in and RUNTIME.txt, the C++ runtime it needs from the host: all a deployment needs.")
endforeach()
cpack_add_component(development DISPLAY_NAME "${PROJECT_NAME} development tools"
  DESCRIPTION "wma-run, the stand-in host library SysFuncs and a copy of each plug-in, to run the plug-ins without \
a host. SysFuncs is a test double: besides the host's functions it records the host calls a plug-in makes and fails \
chosen ones (CHostData in sysfuncs/host_data.h); no real host has those.")
