# The image operations (adjustments, rotation, effects) against ImageMagick (MagickWand 6) on
# the same picture.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::MAGICKWAND)
  pkg_check_modules(MAGICKWAND REQUIRED IMPORTED_TARGET MagickWand)
endif()
pixolet_benchmark(imageops_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageOpsBench.cpp
  LIBS graphs_core PkgConfig::MAGICKWAND)
