# What every module of the Microsoft-ABI build links (see the toolchain
# cmake/toolchains/i686-pc-windows-msvc.cmake): the start-up code and small
# runtime that Microsoft's compiler takes from its static libraries, written
# for this build (port/msvc_abi/runtime); the static part of the standard
# library, compiled from the STL checkout; and import libraries of Wine's
# runtime DLLs, made from their export tables.

# The STL checkout at the one commit this build is written against
# (cmake/msvc-abi/Stl.cmake, which the toolchain file includes).
wma_msvc_stl_problem(${WMA_MSVC_STL_DIR} _wma_stl_problem)
if(_wma_stl_problem)
  message(FATAL_ERROR "the Microsoft-ABI build cannot use the STL: ${_wma_stl_problem}")
endif()

# Import libraries of Wine's runtime DLLs: each DLL's export table, as a
# module-definition file, through llvm-dlltool. C names get the 32-bit
# leading underscore; the few __stdcall exports are named with their
# argument bytes, which the import drops (-k).
set(WMA_MSVC_IMPORT_DIR ${PROJECT_BINARY_DIR}/msvc-abi/lib)
file(MAKE_DIRECTORY ${WMA_MSVC_IMPORT_DIR})
set(_wma_stdcall_exports "_CxxThrowException@8")
set(WMA_MSVC_IMPORT_LIBRARIES "")
foreach(dll vcruntime140 msvcp140 ucrtbase)
  execute_process(COMMAND ${WMA_LLVM_BIN}/llvm-readobj --coff-exports ${WMA_WINE_DLLS}/${dll}.dll
    OUTPUT_VARIABLE _wma_dump RESULT_VARIABLE _wma_status)
  if(NOT _wma_status EQUAL 0)
    message(FATAL_ERROR "cannot read the exports of ${WMA_WINE_DLLS}/${dll}.dll (Debian's wine32 installs it)")
  endif()
  string(REGEX MATCHALL "\n  Name: [^\n]+" _wma_names "${_wma_dump}")
  string(REPLACE ";" "" _wma_names "${_wma_names}")
  string(REPLACE "\n  Name: " "\n" _wma_names "${_wma_names}")
  string(APPEND _wma_names "\n")
  foreach(stdcall IN LISTS _wma_stdcall_exports)
    string(REGEX REPLACE "@[0-9]+$" "" name ${stdcall})
    string(REPLACE "\n${name}\n" "\n${stdcall}\n" _wma_names "${_wma_names}")
  endforeach()
  set(_wma_def "LIBRARY ${dll}.dll\nEXPORTS${_wma_names}")
  file(WRITE ${WMA_MSVC_IMPORT_DIR}/${dll}.def "${_wma_def}")
  execute_process(COMMAND ${WMA_LLVM_BIN}/llvm-dlltool -m i386 -k -d ${WMA_MSVC_IMPORT_DIR}/${dll}.def
    -l ${WMA_MSVC_IMPORT_DIR}/${dll}.lib RESULT_VARIABLE _wma_status)
  if(NOT _wma_status EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool could not make ${dll}.lib")
  endif()
  list(APPEND WMA_MSVC_IMPORT_LIBRARIES ${WMA_MSVC_IMPORT_DIR}/${dll}.lib)
endforeach()
# The system's own: Wine's import libraries carry the decorated names.
# ntdll supplies the 64-bit division helpers and the stack probe, which
# Microsoft's compiler takes from its static runtime.
list(APPEND WMA_MSVC_IMPORT_LIBRARIES ${WMA_WINE_DLLS}/libkernel32.a ${WMA_WINE_DLLS}/libntdll.a)

# The runtime of every module: entry points, initializer tables, atexit,
# the stack cookie, operator new and delete, type_info's table, facets,
# thread-safe statics and std::rethrow_exception's throw. No stack cookie
# and no guarded statics inside it.
add_library(wma_msvc_runtime STATIC
  port/msvc_abi/runtime/dll_entry.cpp
  port/msvc_abi/runtime/exe_entry.cpp
  port/msvc_abi/runtime/facet_register.cpp
  port/msvc_abi/runtime/module.cpp
  port/msvc_abi/runtime/new_delete.cpp
  port/msvc_abi/runtime/rethrow_exception.cpp
  port/msvc_abi/runtime/security_cookie.cpp
  port/msvc_abi/runtime/thread_safe_statics.cpp
  port/msvc_abi/runtime/tls.cpp
  port/msvc_abi/runtime/type_info.cpp
)
target_compile_options(wma_msvc_runtime PRIVATE /GS- /Zc:threadSafeInit- /W4 /WX)

# The standard library's static part, which Microsoft ships inside the
# import library msvcprt.lib: to_chars and from_chars, the filesystem
# functions, the system error messages, std::nothrow, call_once and
# shared_mutex. Compiled as the STL's own build does.
set(_wma_stl_src ${WMA_MSVC_STL_DIR}/stl/src)
add_library(wma_msvc_stl_static STATIC
  ${_wma_stl_src}/charconv.cpp
  ${_wma_stl_src}/filesystem.cpp
  ${_wma_stl_src}/nothrow.cpp
  ${_wma_stl_src}/sharedmutex.cpp
  ${_wma_stl_src}/syserror_import_lib.cpp
  ${_wma_stl_src}/xcharconv_ryu_tables.cpp
  ${_wma_stl_src}/xcharconv_tables_double.cpp
  ${_wma_stl_src}/xcharconv_tables_float.cpp
  ${_wma_stl_src}/xonce2.cpp
)
target_compile_definitions(wma_msvc_stl_static PRIVATE _CRTBLD _VCRT_ALLOW_INTERNALS _HAS_OLD_IOSTREAMS_MEMBERS=1)
target_include_directories(wma_msvc_stl_static PRIVATE ${_wma_stl_src})
target_compile_options(wma_msvc_stl_static PRIVATE /Zc:threadSafeInit- /w)

# Every target made after this links the runtime and the static part of the
# standard library; the import libraries come last on every link line.
link_libraries(wma_msvc_runtime wma_msvc_stl_static)
list(JOIN WMA_MSVC_IMPORT_LIBRARIES " " CMAKE_CXX_STANDARD_LIBRARIES)
