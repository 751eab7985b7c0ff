# The running thumbnail view: first visits, reopening with the store warm, a folder of 100,000
# files listed, jumped into and scrolled, with the peak memory growth.
pixolet_benchmark(thumb_view_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThumbViewBench.cpp
  LIBS browse_ui)
