# What makes a build what it is, one target per concern: a project links
# every target it adds afterwards to all four (link_libraries).

# The Windows API the programs are written against.
add_library(vd_win32 INTERFACE)
if(WIN32)
  target_compile_definitions(vd_win32 INTERFACE UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
endif()

# mingw-w64 has the stack protector and fortified string calls in its static
# libssp (linked in by -fstack-protector-strong; the guard's seed adds an
# advapi32 import).
add_library(vd_hardening INTERFACE)
if(WIN32)
  target_compile_options(vd_hardening INTERFACE -fstack-protector-strong)
  target_compile_definitions(vd_hardening INTERFACE _FORTIFY_SOURCE=2)
  target_link_options(vd_hardening INTERFACE -fstack-protector-strong)
endif()

# Small programs: optimised for size, unused functions dropped, and no
# verbose terminate handler, whose name demangler alone is 37 KB of code
# (a GUI program has no console to print to).
add_library(vd_size INTERFACE)
if(WIN32)
  target_compile_options(vd_size INTERFACE $<$<CONFIG:Release>:-Os> -ffunction-sections -fdata-sections)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(vd_terminate_handler __ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)
  else()
    set(vd_terminate_handler _ZN9__gnu_cxx27__verbose_terminate_handlerEv=abort)
  endif()
  target_link_options(vd_size INTERFACE -Wl,--gc-sections -Wl,--defsym,${vd_terminate_handler})
endif()

# Only in builds made for the tests, never in the shipped programs. No ASan or
# UBSan runtime ships for mingw; UBSan's trap mode needs none, so the Windows
# test builds stop at undefined behaviour. Native builds exist for the unit
# tests and the fuzz targets: they run under both sanitizers.
add_library(vd_test_instrumentation INTERFACE)
if(WIN32)
  if(VD_BUILD_TESTS)
    target_compile_options(vd_test_instrumentation INTERFACE -fsanitize=undefined
                                                             -fsanitize-undefined-trap-on-error)
  endif()
else()
  target_compile_options(vd_test_instrumentation INTERFACE -fsanitize=address,undefined
                                                           -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vd_test_instrumentation INTERFACE -fsanitize=address,undefined)
endif()
