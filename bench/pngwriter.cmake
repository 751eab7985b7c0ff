# The loader framework's PNG writer against libpng's default settings (time and file size).
find_package(PNG REQUIRED)
pixolet_benchmark(png_writer_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PngWriterBench.cpp
  LIBS graphs_core PNG::PNG)
target_compile_definitions(png_writer_bench
  PRIVATE PIXOLET_CORPUS_DIR="${PIXOLET_CORPUS_DIR}")
