# Where the Microsoft-ABI build finds Microsoft's open-source STL
# (github.com/microsoft/STL, Apache-2.0 WITH LLVM-exception), and the one
# commit it is written against: the last that clang 14 compiles
# (2022-10-12, _MSVC_STL_VERSION 143). The STL is never part of this
# repository; each user clones it into a cache folder of their own.
#
# Included by the toolchain file; run as a script it checks the checkout:
#   cmake [-DWMA_MSVC_STL_DIR=DIR] -P cmake/msvc-abi/Stl.cmake
# prints the checkout it found, or why it cannot be used, and fails then.
set(WMA_MSVC_STL_COMMIT b29a16b86e87ed8885367b14f58b948e4257d6d4)

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(WMA_MSVC_STL_DEFAULT_DIR $ENV{XDG_CACHE_HOME}/wma/msvc-stl)
else()
  set(WMA_MSVC_STL_DEFAULT_DIR $ENV{HOME}/.cache/wma/msvc-stl)
endif()

# Sets problem to why DIR cannot serve the build, or to "" when it can.
function(wma_msvc_stl_problem dir problem)
  set(get "git clone https://github.com/microsoft/STL ${dir} && git -C ${dir} checkout ${WMA_MSVC_STL_COMMIT}")
  if(NOT EXISTS ${dir}/stl/inc/yvals_core.h)
    set(${problem} "no checkout of Microsoft's STL in ${dir}; get it with: ${get}" PARENT_SCOPE)
    return()
  endif()
  find_program(WMA_GIT git)
  execute_process(COMMAND ${WMA_GIT} -C ${dir} rev-parse HEAD OUTPUT_VARIABLE head
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(${problem} "${dir} is not a git checkout of Microsoft's STL, so its commit is unknown; get one with: ${get}"
      PARENT_SCOPE)
  elseif(NOT head STREQUAL WMA_MSVC_STL_COMMIT)
    string(CONCAT message "Microsoft's STL in ${dir} is at commit ${head}; this build needs commit "
      "${WMA_MSVC_STL_COMMIT} (newer ones need a newer clang): git -C ${dir} checkout ${WMA_MSVC_STL_COMMIT}")
    set(${problem} "${message}" PARENT_SCOPE)
  else()
    set(${problem} "" PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT WMA_MSVC_STL_DIR)
    set(WMA_MSVC_STL_DIR ${WMA_MSVC_STL_DEFAULT_DIR})
  endif()
  wma_msvc_stl_problem(${WMA_MSVC_STL_DIR} problem)
  if(problem)
    message(FATAL_ERROR "${problem}")
  endif()
  message(STATUS "Microsoft's STL at ${WMA_MSVC_STL_COMMIT} in ${WMA_MSVC_STL_DIR}")
endif()
