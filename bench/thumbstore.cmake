# The thumbnail store: reopening a folder of 1,000 thumbnails, adding them, and the codec.
find_library(DEFLATE_LIBRARY deflate REQUIRED)
pixolet_benchmark(thumb_store_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThumbStoreBench.cpp
  LIBS browse_core ${DEFLATE_LIBRARY})
target_compile_definitions(thumb_store_bench
  PRIVATE PIXOLET_CORPUS_DIR="${PIXOLET_CORPUS_DIR}")
