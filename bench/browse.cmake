# Folder browsing: expanding a large folder in the tree and merging a burst of change events.
pixolet_benchmark(bench_browse
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrowseBench.cpp
  LIBS browse_ui)
