# The slideshow: every transition's frame at the default quality on a 1920 x 1080 screen, and
# the step to a 12-megapixel JPEG decoded ahead.
pixolet_benchmark(slideshow_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SlideshowBench.cpp
  LIBS tools_core)
