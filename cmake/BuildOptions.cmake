# What a build type and the instrumentation options add to every target of
# the project (through wma_flags), so that presets name options and build
# types, never flags, and a toolchain's own flags (-m32) always hold.

# The optimised build with debug information is -O3, as a release is: the
# instruction figures are measured on it.
if(NOT WMA_MSVC_FRONT_END)
  target_compile_options(wma_flags INTERFACE $<$<CONFIG:RelWithDebInfo>:-O3>)
endif()

set(WMA_SANITIZE "" CACHE STRING "Sanitizers for the whole build: address,undefined, thread, or empty for none")
set_property(CACHE WMA_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")
option(WMA_COVERAGE "Instrument for line and branch coverage (gcov) and add the coverage-report target" OFF)
option(WMA_FUZZ "Instrument for libFuzzer (clang) and build the fuzz targets" OFF)

add_library(wma_instrumentation INTERFACE)
if(WMA_SANITIZE)
  if(NOT WMA_SANITIZE MATCHES "^(address,undefined|thread)$")
    message(FATAL_ERROR "WMA_SANITIZE is '${WMA_SANITIZE}': it takes address,undefined, thread, or nothing")
  endif()
  # Frame pointers for whole stacks in reports; a Debug build at -O1, so
  # that the suite runs in reasonable time and reports still match lines.
  target_compile_options(wma_instrumentation INTERFACE -fsanitize=${WMA_SANITIZE} -fno-omit-frame-pointer
    $<$<CONFIG:Debug>:-O1>)
  if(NOT WMA_SANITIZE STREQUAL "thread")
    # Every finding ends the run, so that no test passes over one.
    target_compile_options(wma_instrumentation INTERFACE -fno-sanitize-recover=all)
  endif()
  target_link_options(wma_instrumentation INTERFACE -fsanitize=${WMA_SANITIZE})
endif()
if(WMA_COVERAGE)
  # Atomic counters: the tests run Execute from many threads at once.
  target_compile_options(wma_instrumentation INTERFACE --coverage -fprofile-update=atomic)
  target_link_options(wma_instrumentation INTERFACE --coverage)
endif()
if(WMA_FUZZ)
  # The fuzz targets link libFuzzer itself (fuzz/CMakeLists.txt).
  target_compile_options(wma_instrumentation INTERFACE -fsanitize=fuzzer-no-link)
endif()
target_link_libraries(wma_flags INTERFACE wma_instrumentation)
