# The image-properties histogram page: distinct colours and plane histograms.
pixolet_benchmark(properties_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PropertiesBench.cpp
  LIBS tools_core)
