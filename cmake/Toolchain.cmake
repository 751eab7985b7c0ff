# Compiler settings shared by every target.

# ccache with paths relative to the source tree, so that another checkout of the same commit
# hits the cache; the sloppiness lets it cache objects built with precompiled headers.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# lld links the test programs and the application several times faster than the default linker.
find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra)
if(PIXOLET_WERROR)
  add_compile_options(-Werror)
endif()

if(PIXOLET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PIXOLET_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PIXOLET_FUZZ needs clang (libFuzzer)")
  endif()
  # Coverage instrumentation everywhere; only the fuzz programs link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(NOT PIXOLET_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# Qt's signal/slot code wants position-independent executables.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# pixolet_qt_target(<target>): runs moc on the target's sources.
function(pixolet_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# pixolet_qt_pch(<target> GUI|WIDGETS): precompiles the Qt and standard headers that nearly
# every file of a Qt target includes (parsing them is most of each file's compile time).
set(PIXOLET_PCH_STD <functional> <memory> <string> <string_view> <vector> <map> <filesystem>
    <algorithm>)
set(PIXOLET_PCH_GUI <QObject> <QString> <QImage> <QPainter> <QColor> <QTimer> <QEvent>)
set(PIXOLET_PCH_WIDGETS ${PIXOLET_PCH_GUI} <QWidget> <QApplication> <QMainWindow> <QDockWidget>
    <QMenu> <QAction> <QLabel> <QPixmap> <QMessageBox>)
function(pixolet_qt_pch target kind)
  target_precompile_headers(${target} PRIVATE ${PIXOLET_PCH_STD} ${PIXOLET_PCH_${kind}})
endfunction()
