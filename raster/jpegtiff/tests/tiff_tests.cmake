# The TIFF tag model, its conversions and the directory writer; the files written are read back
# by libtiff's tiffdump and tiffinfo (libtiff-tools) and by exiftool (libimage-exiftool-perl).
set(TIFF_TEST_LIBS rasterjpegtiff rasterbilevel rastercore plat_base)
set(TIFF_TEST_INCLUDES ${CMAKE_SOURCE_DIR}/raster/core/tests)
set(TIFF_TEST_HELPERS ${CMAKE_SOURCE_DIR}/raster/core/tests/message_capture.cpp)
m714e_add_test(raster_tiff_model_test SOURCES tiff_model_test.cpp ${TIFF_TEST_HELPERS} LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_conversion_test SOURCES tiff_conversion_test.cpp ${TIFF_TEST_HELPERS}
               LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_file_test SOURCES tiff_file_test.cpp tiff_page_fixture.cpp ${TIFF_TEST_HELPERS}
               ${CMAKE_SOURCE_DIR}/raster/core/tests/tool_fixtures.cpp LIBS ${TIFF_TEST_LIBS})
foreach(t raster_tiff_model_test raster_tiff_conversion_test raster_tiff_file_test)
  target_include_directories(${t} PRIVATE ${TIFF_TEST_INCLUDES})
endforeach()
m714e_add_test(raster_tiff_outside_test SOURCES tiff_outside_test.cpp tiff_page_fixture.cpp
               ${CMAKE_SOURCE_DIR}/raster/core/tests/tool_fixtures.cpp LIBS ${TIFF_TEST_LIBS})
target_include_directories(raster_tiff_outside_test PRIVATE ${TIFF_TEST_INCLUDES})
m714e_add_test(raster_tiff_writer_header_test SOURCES tiff_writer_header_test.cpp tiff_page_fixture.cpp
               ${TIFF_TEST_HELPERS} LIBS ${TIFF_TEST_LIBS})
target_include_directories(raster_tiff_writer_header_test PRIVATE ${TIFF_TEST_INCLUDES})
m714e_add_test(raster_tiff_writer_test SOURCES tiff_writer_test.cpp tiff_page_fixture.cpp ${TIFF_TEST_HELPERS}
               LIBS ${TIFF_TEST_LIBS})
target_include_directories(raster_tiff_writer_test PRIVATE ${TIFF_TEST_INCLUDES})
m714e_add_test(raster_tiff_strip_coding_test SOURCES tiff_strip_coding_test.cpp ${TIFF_TEST_HELPERS}
               LIBS ${TIFF_TEST_LIBS})
target_include_directories(raster_tiff_strip_coding_test PRIVATE ${TIFF_TEST_INCLUDES})
m714e_add_test(raster_tiff_writer_outside_test SOURCES tiff_writer_outside_test.cpp tiff_page_fixture.cpp
               ${CMAKE_SOURCE_DIR}/raster/core/tests/tool_fixtures.cpp LIBS ${TIFF_TEST_LIBS})
target_include_directories(raster_tiff_writer_outside_test PRIVATE ${TIFF_TEST_INCLUDES})
m714e_add_test(raster_tiff_reader_test SOURCES tiff_reader_test.cpp ${TIFF_TEST_HELPERS}
               ${CMAKE_SOURCE_DIR}/raster/core/tests/tool_fixtures.cpp LIBS ${TIFF_TEST_LIBS})
target_include_directories(raster_tiff_reader_test PRIVATE ${TIFF_TEST_INCLUDES})
# The reader against tiffcp, ImageMagick and python3-pil files, with libtiff's scanlines as the
# reference.
find_package(TIFF REQUIRED)
m714e_add_test(raster_tiff_reader_outside_test SOURCES tiff_reader_outside_test.cpp tiff_page_fixture.cpp ${TIFF_TEST_HELPERS}
               ${CMAKE_SOURCE_DIR}/raster/core/tests/tool_fixtures.cpp LIBS ${TIFF_TEST_LIBS} TIFF::TIFF)
target_include_directories(raster_tiff_reader_outside_test PRIVATE ${TIFF_TEST_INCLUDES})
# The reader's fuzz target: its body also runs in the reader test over the seeds and the inputs
# found (scripts/fuzz-tiff.sh builds the target with clang's libFuzzer and runs it).
target_sources(raster_tiff_reader_test PRIVATE tiff_read_fuzz.cpp)
target_compile_definitions(raster_tiff_reader_test PRIVATE M714E_TIFF_FUZZ_CORPUS="${here}/tiff_fuzz_corpus")
if(M714E_FUZZ)
  add_executable(raster_tiff_read_fuzz tiff_read_fuzz.cpp)
  target_compile_options(raster_tiff_read_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(raster_tiff_read_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(raster_tiff_read_fuzz PRIVATE ${TIFF_TEST_LIBS})
endif()
