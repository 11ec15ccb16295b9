# Libraries the program calls only for some of its work (the desktop, text
# rendering, pictures, RAR's ciphers and checksums) are loaded on first use
# instead of at start-up, so a run that extracts one file headless does not map
# and relocate some ninety shared objects it never calls.
#
#   bf_lazy_link(<target> <imported target or library file>...)
#
# takes the include folders and compile options of each imported target as a
# private link would, and links, instead of each shared library, a static
# library of stubs made by cmake/lazy-stubs.sh: an entry point for every
# function the library exports, which loads the library on its first call.
# Where the stubs are not written (other processors than x86-64), with
# BF_LAZY_LIBS off, or in a sanitizer build, the libraries are linked the usual way.
# The sanitizers keep code the optimizer drops otherwise, among it stores of the
# virtual tables of litehtml's classes that the web view derives from: data, which
# stubs of functions cannot give.
option(BF_LAZY_LIBS "Load the desktop, text and picture libraries on first use" ON)

set(BF_LAZY_SUPPORTED OFF)
if(BF_LAZY_LIBS AND NOT BF_SANITIZE AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(BF_LAZY_SUPPORTED ON)
  enable_language(ASM)
endif()

# The stub library of one shared library file, made once for the whole build.
function(bf_lazy_stubs_of file out_target)
  get_filename_component(real ${file} REALPATH)
  get_filename_component(base ${file} NAME)
  string(REGEX REPLACE "\\.so.*$" "" base ${base})
  string(MAKE_C_IDENTIFIER "bf_lazy_${base}" target)
  if(NOT TARGET ${target})
    set(asm ${CMAKE_BINARY_DIR}/lazy/${target}.S)
    add_custom_command(OUTPUT ${asm}
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/lazy-stubs.sh ${file} ${asm}
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/lazy-stubs.sh ${real}
      COMMENT "Lazy stubs of ${base}" VERBATIM)
    add_library(${target} STATIC ${asm})
    target_link_libraries(${target} PRIVATE bf_lazy)
  endif()
  set(${out_target} ${target} PARENT_SCOPE)
endfunction()

function(bf_lazy_link target)
  foreach(dep IN LISTS ARGN)
    if(NOT BF_LAZY_SUPPORTED)
      target_link_libraries(${target} PRIVATE ${dep})
      continue()
    endif()
    set(files ${dep})
    if(TARGET ${dep})
      get_target_property(incs ${dep} INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(opts ${dep} INTERFACE_COMPILE_OPTIONS)
      get_target_property(files ${dep} INTERFACE_LINK_LIBRARIES)
      if(incs)
        target_include_directories(${target} SYSTEM PRIVATE ${incs})
      endif()
      if(opts)
        target_compile_options(${target} PRIVATE ${opts})
      endif()
    endif()
    foreach(file IN LISTS files)
      if(file MATCHES "\\.so(\\.[0-9]+)*$")
        bf_lazy_stubs_of(${file} stubs)
        target_link_libraries(${target} PRIVATE ${stubs})
      elseif(file)
        target_link_libraries(${target} PRIVATE ${file})
      endif()
    endforeach()
  endforeach()
endfunction()

# The SONAME of the shared library an imported target links, for code that
# asks whether the library can be loaded before its first call through a stub
# (a stub whose library is missing ends the program).
#
#   bf_library_soname(<imported target> <variable>)
function(bf_library_soname dep var)
  get_target_property(files ${dep} INTERFACE_LINK_LIBRARIES)
  set(soname "")
  foreach(file IN LISTS files)
    if(file MATCHES "\\.so(\\.[0-9]+)*$")
      execute_process(COMMAND objdump -p ${file} OUTPUT_VARIABLE dump ERROR_QUIET)
      string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
      if(found)
        set(soname ${CMAKE_MATCH_1})
        break()
      endif()
    endif()
  endforeach()
  if(NOT soname)
    message(FATAL_ERROR "no SONAME found for ${dep}")
  endif()
  set(${var} ${soname} PARENT_SCOPE)
endfunction()
