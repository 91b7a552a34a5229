# Cross build for Windows in the MSVC C++ ABI: clang for the *-pc-windows-msvc target and
# lld-link, against the mingw-w64 headers and import libraries. The toolchain files name the
# mingw-w64 triplet in ZORDLL_MINGW_TRIPLET before including this.
#
# What this toolchain has, and what it lacks: the Windows API and the Universal C Runtime
# (mingw-w64's headers and import libraries), libstdc++'s headers for header-only needs such
# as <cstring>, but no C++ runtime library and no C runtime start-up code. So the code built
# with it throws no exceptions, has no RTTI, runs no static constructors and names its own
# entry point. ZORDLL_BARE_RUNTIME tells the build so: it then supplies the little of the
# runtimes the module and the test programs need (src/runtime: the global operator new and
# delete, called by the module's class operators and by deleting destructors, and
# std::nothrow; _fltused; the programs' start), and gives the programs an entry point of
# their own.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${ZORDLL_MINGW_TRIPLET})
set(zordll_mingw_root /usr/${ZORDLL_MINGW_TRIPLET})

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${CMAKE_SYSTEM_PROCESSOR}-pc-windows-msvc)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${CMAKE_SYSTEM_PROCESSOR}-pc-windows-msvc)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)
set(ZORDLL_BARE_RUNTIME ON)

# mingw-w64's headers expect a GNU compiler (__GNUC__) and, on i686, _X86_; _UCRT selects
# their Universal C Runtime declarations. The headers are searched in this order: clang's
# own, mingw-w64's, then libstdc++'s. So the C headers (<stdio.h>) are the system's and
# declare the UCRT's printf; libstdc++'s headers serve header-only needs (<new>, <cstring>,
# <cstdint>, <type_traits>). Their configuration would turn on mingw-w64's own printf, which
# lives in a library this toolchain does not link: msvc-include/bits/os_defines.h, found
# before libstdc++'s, turns it off again. The wrappers that find their C header with
# #include_next (<cstdlib>, <cmath>) do not work in this order: include <stdlib.h>. <math.h>
# does not link: its inline functions are emitted (MSVC's rule for an extern declaration
# defined inline) and call functions such as exp that the C library's import library holds
# as data only, sqrt and floor too.
file(GLOB zordll_libstdcxx_dirs LIST_DIRECTORIES true
     /usr/lib/gcc/${ZORDLL_MINGW_TRIPLET}/*-win32/include/c++)
if(NOT zordll_libstdcxx_dirs)
  message(FATAL_ERROR "no libstdc++ headers for ${ZORDLL_MINGW_TRIPLET}: install the "
                      "mingw-w64 g++ packages (g++-mingw-w64-i686, g++-mingw-w64-x86-64)")
endif()
list(GET zordll_libstdcxx_dirs 0 zordll_libstdcxx)
set(zordll_msvc_flags "-fms-extensions -fgnuc-version=12 -fno-exceptions -fno-rtti"
    " -D__USE_MINGW_ANSI_STDIO=0 -D_UCRT -idirafter ${zordll_mingw_root}/include"
    " -idirafter ${zordll_libstdcxx} -idirafter ${CMAKE_CURRENT_LIST_DIR}/msvc-include"
    " -idirafter ${zordll_libstdcxx}/${ZORDLL_MINGW_TRIPLET}")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL i686)
  list(APPEND zordll_msvc_flags " -D_X86_")
else()
  # What g++ predefines for its 128-bit integer, which libstdc++'s configuration expects.
  list(APPEND zordll_msvc_flags
       " -D__GLIBCXX_TYPE_INT_N_0=__int128 -D__GLIBCXX_BITSIZE_INT_N_0=128")
endif()
string(CONCAT CMAKE_CXX_FLAGS_INIT ${zordll_msvc_flags})
# C (the C interface's hosts) needs only the C headers of the same order.
set(zordll_msvc_c_flags "-fms-extensions -fgnuc-version=12 -D__USE_MINGW_ANSI_STDIO=0 -D_UCRT"
    " -idirafter ${zordll_mingw_root}/include")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL i686)
  list(APPEND zordll_msvc_c_flags " -D_X86_")
endif()
string(CONCAT CMAKE_C_FLAGS_INIT ${zordll_msvc_c_flags})

# lld-link looks for NAME.lib where mingw-w64 has libNAME.a: a folder gives the import
# libraries the build uses their MSVC names. The C library is the Universal C Runtime,
# linked as MSVC 2015 and later link it: imports from the api-ms-win-crt-* sets of
# ucrtbase.dll (mingw-w64's libucrt.a), under the name of the /MD runtime's library,
# msvcrt.lib, which every object asks for. Every configuration links the release runtime:
# mingw-w64 has no debug C library (ucrtbased).
#
# Besides the imports, these libraries hold objects of mingw-w64's own compiled by gcc (the C
# library's printf and __getmainargs, dinput8's data formats, a few kernel32 functions), with
# DWARF sections that a /debug link cannot put in a PDB: lld-link copies them into the image
# with a warning for each. The folder holds copies without them.
set(zordll_msvc_libdir ${CMAKE_BINARY_DIR}/mingw-w64-lib)
file(MAKE_DIRECTORY ${zordll_msvc_libdir})
find_program(ZORDLL_LLVM_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)
foreach(library kernel32 user32 dinput8 dxguid ucrt)
  set(zordll_mingw_lib ${zordll_mingw_root}/lib/lib${library}.a)
  set(zordll_msvc_lib ${zordll_msvc_libdir}/${library}.lib)
  if(library STREQUAL ucrt)
    set(zordll_msvc_lib ${zordll_msvc_libdir}/msvcrt.lib)
  endif()
  if(NOT EXISTS ${zordll_msvc_lib} OR ${zordll_mingw_lib} IS_NEWER_THAN ${zordll_msvc_lib})
    execute_process(COMMAND ${ZORDLL_LLVM_OBJCOPY} --strip-debug ${zordll_mingw_lib}
                            ${zordll_msvc_lib} RESULT_VARIABLE zordll_stripped)
    if(NOT zordll_stripped EQUAL 0)
      message(FATAL_ERROR "llvm-objcopy --strip-debug ${zordll_mingw_lib} failed")
    endif()
  endif()
endforeach()
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)
set(CMAKE_CXX_STANDARD_LIBRARIES "-lkernel32 -luser32 -lmsvcrt" CACHE STRING
    "Libraries every target links")
set(CMAKE_C_STANDARD_LIBRARIES "-lkernel32 -luser32 -lmsvcrt" CACHE STRING
    "Libraries every C target links")
# /safeseh:no on i686: mingw-w64's import libraries carry no safe exception handler tables.
set(zordll_msvc_link_flags "-Xlinker /libpath:${zordll_msvc_libdir}")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL i686)
  string(APPEND zordll_msvc_link_flags " -Xlinker /safeseh:no")
endif()
# A DLL's entry point is its DllMain, called without the C runtime's start-up.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${zordll_msvc_link_flags} -Xlinker /entry:DllMain")
# A program names its own entry point (/entry:), so the compiler checks build no program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "${zordll_msvc_link_flags}")
# The configurations that compile debug information (CodeView) link it into a PDB, as
# MSVC's own rules link them.
foreach(zordll_kind EXE SHARED MODULE)
  set(CMAKE_${zordll_kind}_LINKER_FLAGS_DEBUG_INIT "-Xlinker /debug")
  set(CMAKE_${zordll_kind}_LINKER_FLAGS_RELWITHDEBINFO_INIT "-Xlinker /debug")
endforeach()
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(ZORDLL_WINDOWS_ROOT ${zordll_mingw_root})
include(${CMAKE_CURRENT_LIST_DIR}/windows-find-roots.cmake)
