# Reader decode speed against libpng, libspng, libtiff and libjpeg-turbo.
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_library(SPNG_LIBRARY spng REQUIRED)
pixolet_benchmark(reader_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ReaderBench.cpp
  LIBS graphs_core PNG::PNG TIFF::TIFF JPEG::JPEG ${SPNG_LIBRARY})
