# ResampleTo against libvips and ImageMagick (MagickWand 6) on the same decoded picture.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
pkg_check_modules(MAGICKWAND REQUIRED IMPORTED_TARGET MagickWand)
pixolet_benchmark(resample_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResampleBench.cpp
  LIBS browse_core PkgConfig::VIPS PkgConfig::MAGICKWAND)
