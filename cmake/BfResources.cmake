# bf_add_resources(target script.rc [FILES NAME=path ...] [DEPENDS target-or-file ...] [INCLUDES dir ...])
#
# Compiles a resource script into the target: bfrc turns it, and every header,
# icon, bitmap and data file it names, into a C++ source holding the
# resource table. bfrc's depfile lists all those files, so touching any of
# them recompiles. FILES makes NAME a string for the script (177 DIVIDE NAME);
# a path made by the build (another target's output) goes there, with the
# target that makes it in DEPENDS.
function(bf_add_resources target script)
  cmake_parse_arguments(R "" "" "FILES;DEPENDS;INCLUDES" ${ARGN})
  get_filename_component(script_abs ${script} ABSOLUTE)
  get_filename_component(stem ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc.cpp)
  set(args)
  foreach(f IN LISTS R_FILES)
    list(APPEND args -F ${f})
  endforeach()
  foreach(i IN LISTS R_INCLUDES)
    get_filename_component(i_abs ${i} ABSOLUTE)
    list(APPEND args -I ${i_abs})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND bfrc ${args} -o ${out} -d ${out}.d ${script_abs}
    DEPENDS bfrc ${script_abs} ${R_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE bf_resource)
endfunction()
