# Targa, SGI, PCX and Photoshop decode speed against ImageMagick (MagickWand 6) on the same bytes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MAGICKWAND REQUIRED IMPORTED_TARGET MagickWand)
pixolet_benchmark(rle_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RleBench.cpp
  LIBS graphs_core PkgConfig::MAGICKWAND)
