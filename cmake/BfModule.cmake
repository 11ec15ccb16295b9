# One library per source folder: every .cpp of the folder and of the subfolders
# named in SUBDIRS goes in; its include/ folder is public.
function(bf_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;SUBDIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS M_SUBDIRS)
    file(GLOB subsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND srcs ${subsrcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  bf_no_warnings(${name})
endfunction()

# The program's own code builds without a warning: its libraries and programs turn
# the warnings every target is built with into errors. The tests, the benchmarks and
# the fuzz targets keep theirs as warnings. Only with GCC, the program's compiler:
# clang's -Wall adds warnings of its own (a Create of each control class hiding
# CWnd's, as MFC's classes are shaped), which would stop the fuzz build.
function(bf_no_warnings)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -Werror)
  endforeach()
endfunction()

# One test program per tests/ folder; every .cpp in it is a suite. SERIAL runs
# its tests alone, for those that drive a real display and must not compete
# with a full parallel run for the processor. SLOW names (as gtest filter
# patterns) the few tests that take many seconds each: they carry the label
# "slow", which `ctest -LE slow` leaves out.
function(bf_test_folder name)
  cmake_parse_arguments(T "SERIAL" "" "DEPS;SLOW" ${ARGN})
  set(serial "")
  if(T_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} bf_testsupport GTest::gtest_main GTest::gmock)
  # What debug information stays in the program (lines, addresses, the index of the
  # split-off rest) is written compressed; the debugger reads it as it is.
  target_link_options(${name} PRIVATE -Wl,--compress-debug-sections=zlib)
  set(properties ENVIRONMENT "BF_FIXTURES=${BF_FIXTURES_DIR}" ${serial})
  if(T_SLOW)
    list(JOIN T_SLOW ":" slow)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${slow}" PROPERTIES ${properties})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}" PROPERTIES ${properties} LABELS slow)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()
