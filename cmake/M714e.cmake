# Build helpers shared by every folder.

# m714e_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One test program per unit, in bin/ beside the modules it loads. Each test case runs in its
# own process under CTest, and every case gets a fresh host root also when the program runs whole
# (see platform/testing; scripts/run-tests runs both ways).
function(m714e_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} m714e_test_main GTest::gtest GTest::gmock)
  # NO_PRETTY_VALUES: names come from the cases' own name generators, not from parameter bytes.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 300)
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

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
endif()
