# The document view opening a 100 MB text file and a 20 MB RTF file: the time until the first
# screen, the longest stretch the user-interface thread is blocked, the time until all is in.
pixolet_benchmark(doc_view_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DocViewBench.cpp
  LIBS media_ui)
