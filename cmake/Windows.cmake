# The compiler's C++ runtime DLLs, copied beside the executables so that the
# plug-in, SysFuncs and the programs load one shared runtime, under Wine as
# on Windows. A host ships these itself; the plug-in never carries them.
# Microsoft's runtime (msvcp140.dll, vcruntime140.dll, the UCRT) is the
# system's: Wine has its own, and Windows installs it once for every program.
set(WMA_RUNTIME_DLLS "")
if(MINGW)
  set(WMA_RUNTIME_DLLS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
endif()
foreach(dll IN LISTS WMA_RUNTIME_DLLS)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "cannot find the runtime DLL ${dll} of ${CMAKE_CXX_COMPILER}")
  endif()
  file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()

# Test executables run under Wine, in one prefix that every Windows build of
# the user shares (wineserver serialises the programs of one prefix), made
# once here so that parallel test runs never race to create it.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(WMA_WINEPREFIX $ENV{HOME}/.cache/wma/wine-prefix CACHE PATH "The Wine prefix the Windows builds share")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --init-only RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot make the Wine prefix ${WMA_WINEPREFIX}")
  endif()
endif()
