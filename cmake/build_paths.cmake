# inkway_path_definitions(target NAME=VALUE...): NAME is a `const char*` in the target's sources holding VALUE (a path
# of this build or checkout; generator expressions allowed), declared by tests/support/build_paths.h. The compile
# line carries no path, only the name of a constant that one small generated file of the target defines: the
# target's other objects read the same in every clone, and a compiler cache filled from another folder matches them.
# A new NAME is declared in tests/support/build_paths.h.
function(inkway_path_definitions target)
  set(text "// The paths of this build the sources of ${target} ask for.\n")
  foreach(definition IN LISTS ARGN)
    string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$" matched "${definition}")
    if(NOT matched)
      message(FATAL_ERROR "inkway_path_definitions(${target}): '${definition}' is not NAME=VALUE")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    string(APPEND text "extern const char* const inkway_path_${name};\nconst char* const inkway_path_${name} = \"${value}\";\n")
    target_compile_definitions(${target} PRIVATE "${name}=inkway_path_${name}")
  endforeach()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp")
  file(GENERATE OUTPUT "${file}" CONTENT "${text}")
  target_sources(${target} PRIVATE "${file}")
  set_source_files_properties("${file}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)  # two lines of its own need none
endfunction()
