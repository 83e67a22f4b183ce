# The TIFF tag model, its conversions and the directory writer; the files written are read back
# by libtiff's tiffdump and tiffinfo (libtiff-tools) and by exiftool (libimage-exiftool-perl).
# The page fixture (a TIFF page in memory) is compiled once for the programs that read one.
add_library(raster_tiff_page_fixture STATIC tiff_page_fixture.cpp)
target_link_libraries(raster_tiff_page_fixture PUBLIC rasterjpegtiff rastercore plat_base)
set(TIFF_TEST_LIBS raster_tiff_page_fixture raster_test_support rasterjpegtiff rasterbilevel rastercore plat_base)
m714e_add_test(raster_tiff_model_test SOURCES tiff_model_test.cpp LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_conversion_test SOURCES tiff_conversion_test.cpp
               LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_file_test SOURCES tiff_file_test.cpp LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_outside_test SOURCES tiff_outside_test.cpp LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_writer_header_test SOURCES tiff_writer_header_test.cpp
               LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_writer_test SOURCES tiff_writer_test.cpp
               LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_strip_coding_test SOURCES tiff_strip_coding_test.cpp
               LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_writer_outside_test SOURCES tiff_writer_outside_test.cpp LIBS ${TIFF_TEST_LIBS})
m714e_add_test(raster_tiff_reader_test SOURCES tiff_reader_test.cpp LIBS ${TIFF_TEST_LIBS})
# The reader against tiffcp, ImageMagick and python3-pil files, with libtiff's scanlines as the
# reference.
find_package(TIFF REQUIRED)
m714e_add_test(raster_tiff_reader_outside_test SOURCES tiff_reader_outside_test.cpp
               LIBS ${TIFF_TEST_LIBS} jpegtiff_test_fixtures TIFF::TIFF)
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
