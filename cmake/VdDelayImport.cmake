# vd_delay_import(lib DLL) defines the link item vd_delayed_<lib>: the DLL
# imported through a delay-load import library, so that it is loaded at the
# first call into it instead of at process start. dlltool makes the library
# at configure time from every function the toolchain's own import library
# names, so no list is kept here. 32-bit only (the shipped programs); other
# builds link the plain import library.
function(vd_delay_import lib dll)
  add_library(vd_delayed_${lib} INTERFACE)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_libraries(vd_delayed_${lib} INTERFACE ${lib})
    return()
  endif()
  find_library(VD_IMPORT_LIB_${lib} NAMES lib${lib}.a REQUIRED)
  set(delay_lib ${CMAKE_BINARY_DIR}/delayimp/lib${lib}_delay.a)
  execute_process(COMMAND ${CMAKE_NM} ${VD_IMPORT_LIB_${lib}} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[0-9a-f]+ T _[A-Za-z0-9_]+@[0-9]+" functions "${symbols}")
  list(TRANSFORM functions REPLACE "^[0-9a-f]+ T _" "")
  list(REMOVE_DUPLICATES functions)
  list(JOIN functions "\n" exports)
  file(WRITE ${delay_lib}.def "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${CMAKE_DLLTOOL} -k --input-def ${delay_lib}.def --output-delaylib ${delay_lib}
                  COMMAND_ERROR_IS_FATAL ANY)
  target_link_libraries(vd_delayed_${lib} INTERFACE ${delay_lib})
endfunction()

if(WIN32)
  # WinINet and the shell serve the reports, links, tray and cache, all after
  # the client's launcher shows: the start does not wait for them to load.
  vd_delay_import(wininet WININET.DLL)
  vd_delay_import(shell32 SHELL32.dll)
endif()
