# How the tests build a C host with clang-cl (/TC, the MSVC ABI) and lld-link where no Visual
# Studio is installed, as the MSVC-ABI toolchain builds (cmake/clang-msvc.cmake): mingw-w64's
# headers, Windows' import libraries and the Universal C Runtime's, and no C runtime start-up
# code, so host/bare_start.c is the program's entry (/entry:zorBareMainStart) and calls main.
# Sets compile_out to the compiler's options and link_out to the linker's options and
# libraries, for the processor (i686 or x86_64); the objects, the import library of ZORDll.dll
# and /out: are the caller's.
function(zordll_clang_cl_host_options processor compile_out link_out)
  set(root /usr/${processor}-w64-mingw32)
  set(compile --target=${processor}-pc-windows-msvc /nologo /TC /W4 /WX /O2 /MD /GS-
      /clang:-fgnuc-version=12 /D__USE_MINGW_ANSI_STDIO=0 /D_UCRT /clang:-idirafter${root}/include)
  set(link /nologo /subsystem:console /entry:zorBareMainStart /nodefaultlib
      ${root}/lib/libkernel32.a ${root}/lib/libuser32.a ${root}/lib/libucrt.a)
  if(processor STREQUAL i686)
    list(APPEND compile /D_X86_)
    list(APPEND link /safeseh:no)
  endif()
  set(${compile_out} ${compile} PARENT_SCOPE)
  set(${link_out} ${link} PARENT_SCOPE)
endfunction()
