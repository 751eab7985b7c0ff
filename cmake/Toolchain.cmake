# Compiler settings shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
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
  # Instrument everything for coverage; the fuzz programs add libFuzzer's main themselves.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Qt's signal/slot code wants position-independent executables.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# pixolet_qt_target(<target>): runs moc on the target's sources.
function(pixolet_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()
