# m714e_add_resources(<target> <script.rc>... [INCLUDE_DIRS <dir>...] [LANGUAGE <hex langid>])
# Compiles the target's resource scripts with rcc into one generated source added to the
# target. The module then exports its resource directory under the one symbol the resource
# calls (FindResource, LoadString...) look for, so call this once per target with all its
# scripts. Headers the scripts include are tracked through rcc's dependency file.
function(m714e_add_resources target)
  cmake_parse_arguments(R "" "LANGUAGE" "INCLUDE_DIRS" ${ARGN})
  if(NOT R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "m714e_add_resources(${target}): no resource script given")
  endif()
  get_target_property(_done ${target} M714E_RESOURCES)
  if(_done)
    message(FATAL_ERROR "m714e_add_resources(${target}): call it once, with all of the target's scripts")
  endif()
  set_target_properties(${target} PROPERTIES M714E_RESOURCES ON)

  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(_dep ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.d)
  set(_scripts)
  foreach(_rc ${R_UNPARSED_ARGUMENTS})
    get_filename_component(_abs ${_rc} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _scripts ${_abs})
  endforeach()
  set(_args -o ${_out} -d ${_dep})
  foreach(_dir ${R_INCLUDE_DIRS})
    get_filename_component(_absdir ${_dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _args -I ${_absdir})
  endforeach()
  if(R_LANGUAGE)
    list(APPEND _args -l ${R_LANGUAGE})
  endif()

  add_custom_command(OUTPUT ${_out}
                     COMMAND rcc ${_args} ${_scripts}
                     DEPENDS rcc ${_scripts}
                     DEPFILE ${_dep}
                     COMMENT "Compiling resources of ${target}"
                     VERBATIM)
  target_sources(${target} PRIVATE ${_out})

  # An executable exports nothing by default; its resources must still be found by symbol.
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=m714e_resources")
  endif()
endfunction()
