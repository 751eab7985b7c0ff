# pixolet_image_plugin(<target> SOURCES ... [LIBS ...] [EXPORTS name...] [PREFIX text]): an
# image plug-in, a MODULE library "<target>.so" that exports the named functions (all five by
# default) under their plain names and, as aliases, under their decorated names. With PREFIX
# the aliases point at <PREFIX><name> instead (a test plug-in found by decorated names only).
# The aliases come from a generated linker script that only GNU gold accepts (the other
# linkers read "@" in a symbol name as a version).
set(PIXOLET_DECORATED_LibLoadImage "?LibLoadImage@@YGHPAD0PAUTImageContainer@@@Z")
set(PIXOLET_DECORATED_LibSaveImage "?LibSaveImage@@YGHPAD0PAUTImageContainer@@@Z")
set(PIXOLET_DECORATED_LibFreeImage "?LibFreeImage@@YGHPAUTImageContainer@@@Z")
set(PIXOLET_DECORATED_LibGetLoadFilter "?LibGetLoadFilter@@YGPADXZ")
set(PIXOLET_DECORATED_LibGetSaveFilter "?LibGetSaveFilter@@YGPADXZ")

function(pixolet_image_plugin target)
  cmake_parse_arguments(P "" "PREFIX" "SOURCES;LIBS;EXPORTS" ${ARGN})
  if(NOT P_EXPORTS)
    set(P_EXPORTS LibLoadImage LibSaveImage LibFreeImage LibGetLoadFilter LibGetSaveFilter)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}-aliases.ld)
  set(text "")
  foreach(name ${P_EXPORTS})
    string(APPEND text "\"${PIXOLET_DECORATED_${name}}\" = ${P_PREFIX}${name};\n")
  endforeach()
  file(WRITE ${script} "${text}")

  add_library(${target} MODULE ${P_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        LINK_DEPENDS ${script})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
  target_link_options(${target} PRIVATE -fuse-ld=gold ${script})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
endfunction()
