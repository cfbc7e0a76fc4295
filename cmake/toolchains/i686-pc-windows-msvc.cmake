# 32-bit Windows in Microsoft's C++ ABI, built on Linux: Debian's clang-cl,
# lld-link and llvm-rc (LLVM 14), Microsoft's open-source standard library
# (a checkout outside this repository, WMA_MSVC_STL_DIR), Wine's UCRT and
# Windows headers, and this build's stand-ins for the compiler runtime's
# closed headers (port/msvc_abi/include). Programs link against Wine's
# msvcp140.dll, vcruntime140.dll and ucrtbase.dll, and run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(WMA_LLVM_BIN /usr/lib/llvm-14/bin CACHE PATH "Where clang-cl, lld-link, llvm-rc and llvm-lib of LLVM 14 are")
set(WMA_WINE_INCLUDE /usr/include/wine/wine CACHE PATH "Wine's headers (Debian libwine-dev:i386)")
set(WMA_WINE_DLLS /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH "Wine's 32-bit PE DLLs and import libraries")
include(${CMAKE_CURRENT_LIST_DIR}/../msvc-abi/Stl.cmake)
set(WMA_MSVC_STL_DIR ${WMA_MSVC_STL_DEFAULT_DIR} CACHE PATH
  "A checkout of Microsoft's open-source STL (github.com/microsoft/STL) at commit ${WMA_MSVC_STL_COMMIT}")

set(CMAKE_C_COMPILER ${WMA_LLVM_BIN}/clang-cl)
set(CMAKE_CXX_COMPILER ${WMA_LLVM_BIN}/clang-cl)
set(CMAKE_LINKER ${WMA_LLVM_BIN}/lld-link)
set(CMAKE_AR ${WMA_LLVM_BIN}/llvm-lib)
set(CMAKE_RC_COMPILER ${WMA_LLVM_BIN}/llvm-rc)
set(CMAKE_MT ${WMA_LLVM_BIN}/llvm-mt)
set(CMAKE_OBJDUMP ${WMA_LLVM_BIN}/llvm-objdump)

# The project's build says which ABI it builds for; cmake/MsvcAbi.cmake
# adds the runtime and the import libraries.
set(WMA_MSVC_ABI ON)

# The compiler looks only where it is told (/X), in this order: clang's own
# headers, the stand-ins and overlays, the STL, Wine's UCRT and Windows
# headers. WINE_UNICODE_NATIVE makes WCHAR wchar_t, as in the Windows SDK;
# USE_COMPILER_EXCEPTIONS tells Wine's headers that the compiler has
# structured exceptions (GetExceptionCode).
# clang 14 cannot compile the STL's AVX2 vector algorithms.
set(_wma_msvc_flags
  --target=i686-pc-windows-msvc -fms-compatibility -fms-extensions -fms-compatibility-version=19.34 /X
  -imsvc ${CMAKE_CURRENT_LIST_DIR}/../../port/msvc_abi/include
  -imsvc ${WMA_MSVC_STL_DIR}/stl/inc
  -imsvc ${WMA_WINE_INCLUDE}/msvcrt
  -imsvc ${WMA_WINE_INCLUDE}/windows
  -DWINE_UNICODE_NATIVE -DUSE_COMPILER_EXCEPTIONS -D_USE_STD_VECTOR_ALGORITHMS=0)
list(JOIN _wma_msvc_flags " " _wma_msvc_flags)
set(CMAKE_C_FLAGS_INIT "${_wma_msvc_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_wma_msvc_flags}")
set(CMAKE_RC_FLAGS_INIT "-I${WMA_WINE_INCLUDE}/windows -I${WMA_WINE_INCLUDE}/msvcrt")
# No SAFESEH table: the runtime's exception handlers come from Wine's DLLs,
# which the linker cannot register. The compiler's default libraries are
# Microsoft's, which this build does not have; cmake/MsvcAbi.cmake names
# what each module links instead.
set(CMAKE_EXE_LINKER_FLAGS_INIT "/safeseh:no /nodefaultlib")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/safeseh:no /nodefaultlib")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "/safeseh:no /nodefaultlib")

# The compiler checks compile; linking needs the runtime that the project
# itself builds.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Checks that compile without linking cannot tell whether a library exists:
# threads are Windows' own, never a pthreads library.
set(CMAKE_HAVE_LIBC_PTHREAD "" CACHE INTERNAL "Windows threads")
set(CMAKE_HAVE_PTHREADS_CREATE "" CACHE INTERNAL "Windows threads")
set(CMAKE_HAVE_PTHREAD_CREATE "" CACHE INTERNAL "Windows threads")
