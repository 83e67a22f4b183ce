# Build helpers shared by every folder.

# Test programs run from the source root (platform/testing), and the paths they are built with
# are relative to it: the same command lines in every clone, so one compiler cache serves all.
# M714E_TEST_BIN_DIR is the programs' folder; m714e_test_here(<var>) gives the calling folder.
file(RELATIVE_PATH M714E_TEST_BIN_DIR ${CMAKE_SOURCE_DIR} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
# The PKI tests' certificates and keys take seconds of RSA key making: run a case at a time by
# ctest, each case would make them anew. ctest makes them once a run (the fixture test of
# raster/pdfmaker/tests) in this folder, and each case copies them into a folder of its own; a
# program run whole makes its own.
set(M714E_PKI_FIXTURES_DIR ${CMAKE_BINARY_DIR}/pki-fixtures)
set(M714E_PKI_TEST_PROPERTIES FIXTURES_REQUIRED pki_fixtures ENVIRONMENT M714E_PKI_FIXTURES=${M714E_PKI_FIXTURES_DIR})
macro(m714e_test_here var)
  file(RELATIVE_PATH ${var} ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
endmacro()
# m714e_test_path(<var> <path>): a path of the tree or the build folder, for a test.
macro(m714e_test_path var path)
  file(RELATIVE_PATH ${var} ${CMAKE_SOURCE_DIR} ${path})
endmacro()

# m714e_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One test program per unit, in bin/ beside the modules it loads. Each test case runs in its
# own process under CTest, and every case gets a fresh host root also when the program runs whole
# (see platform/testing; scripts/run-tests runs both ways).
# m714e_add_test(<name> SOURCES <files...> [LIBS <targets...>] [PROPERTIES <ctest properties...>])
function(m714e_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} m714e_test_main GTest::gtest GTest::gmock)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -Winvalid-pch "SHELL:-include-pch $<TARGET_OBJECTS:m714e_test_pch>")
    add_dependencies(${name} m714e_test_pch_ready)
  else()
    target_precompile_headers(${name} REUSE_FROM m714e_test_pch)
  endif()
  # NO_PRETTY_VALUES: names come from the cases' own name generators, not from parameter bytes.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
endfunction()

# m714e_add_fuzz_target(<name> SOURCES <files...> [LIBS <targets...>] SEEDS <folder> [EXPORTS])
# A fuzz body (its sources define LLVMFuzzerTestOneInput) in every build as <name>_replay_test,
# which runs it over each file of the seed folder (seeds and kept crashers, below the calling
# folder), so a change that breaks the body fails the ordinary build and its tests; with
# M714E_FUZZ under clang also as the libFuzzer target <name> that scripts/fuzz-run.sh runs.
# EXPORTS: the body gives its program's own symbols to the platform (a resource directory).
function(m714e_add_fuzz_target name)
  cmake_parse_arguments(F "EXPORTS" "SEEDS" "SOURCES;LIBS" ${ARGN})
  m714e_test_here(_here)
  set(_seeds ${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds.cpp)
  file(CONFIGURE OUTPUT ${_seeds} CONTENT
       "// Generated: the seed folder of ${name}, relative to the source root.\nextern const char m714e_fuzz_seeds[];\nconst char m714e_fuzz_seeds[] = \"${_here}/${F_SEEDS}\";\n")
  m714e_add_test(${name}_replay_test SOURCES $<TARGET_OBJECTS:m714e_fuzz_replay> ${_seeds} ${F_SOURCES}
                 LIBS ${F_LIBS})
  if(F_EXPORTS)
    set_target_properties(${name}_replay_test PROPERTIES ENABLE_EXPORTS ON)
  endif()
  if(M714E_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/testing)
    if(F_EXPORTS)
      set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    endif()
  endif()
endfunction()

# m714e_subdirectories(): adds each direct subfolder that has a CMakeLists.txt.
macro(m714e_subdirectories)
  file(GLOB _m714e_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _m714e_children)
  foreach(_child ${_m714e_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# m714e_module_definition(<target> <file.def>): a module's ordinal exports, written as for its
# Windows build in a module-definition file ("name @ordinal" lines under EXPORTS), become the
# ordinal table the platform's GetProcAddress reads (MODULE_ORDINALS).
function(m714e_module_definition target def)
  get_filename_component(def ${def} ABSOLUTE)
  file(STRINGS ${def} _lines)
  set(_entries "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+@([0-9]+)")
      list(APPEND _entries "{${CMAKE_MATCH_2}, \"${CMAKE_MATCH_1}\"}")
    endif()
  endforeach()
  if(NOT _entries)
    message(FATAL_ERROR "${def}: no \"name @ordinal\" export")
  endif()
  list(JOIN _entries ",\n                " _table)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_ordinals.cpp)
  file(RELATIVE_PATH _def_rel ${CMAKE_SOURCE_DIR} ${def})
  file(CONFIGURE OUTPUT ${_out} CONTENT "// Generated from ${_def_rel}.\n#include <windows.h>\n\nMODULE_ORDINALS(${_table});\n" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  target_sources(${target} PRIVATE ${_out})
endfunction()

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
endif()

# m714e_stageable_program(<target>): a program m714e-install stages under the host root as its
# installer would. Its copy there finds the platform's libraries of the build it came from: their
# folder is in its run path after its own.
function(m714e_stageable_program target)
  target_link_options(${target} PRIVATE "LINKER:-rpath,${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endfunction()
