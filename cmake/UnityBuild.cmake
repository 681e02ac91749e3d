# Unity builds: a target's sources are compiled in batches, each batch files of one folder of the
# repository's second level and the folders below it (src/hardware, tests/components; at most
# TAVRINOL_UNITY_BATCH of them), so that the headers and the inline code they share are parsed
# and generated once per batch instead of once per file: a batch costs about three files' time
# of its own, so small folders are not batched alone. File-local names must therefore be unique
# within such a folder and those below it, and no source brings names in at file scope (a
# using-directive or -declaration, a namespace alias; tools/checks/UnityBatches.cpp, a test),
# which would reach the sources after it. scripts/compile_alone.sh compiles every source on its own.
# Both builds of the program's sources batch them here: the program's and the fuzz targets'
# (tests/fuzz), whose compiles CI checks with clang (scripts/fuzz.sh -c).
option(TAVRINOL_UNITY "Compile the sources in batches by folder (unity build)" ON)
set(TAVRINOL_UNITY_BATCH 12 CACHE STRING "Most source files in one unity batch")
get_filename_component(TAVRINOL_UNITY_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
# The headers each batch of the program's sources parses once (precompiled): the core's, which
# carry no widget header, and the other layers'.
set(TAVRINOL_CORE_PCH
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QIODevice>
  <QtGui/QPainter> <QtGui/QColor>
  <vector> <memory> <functional> <string>)
set(TAVRINOL_WIDGET_PCH ${TAVRINOL_CORE_PCH} <QtWidgets/QWidget>)
# Sources compiled on their own, outside the batches: the code gate and the picture home, so
# that the checks of the built code (code_gate, picture_home: tests) tell them from their
# batches.
set(TAVRINOL_UNBATCHED src/platform/CodeGate.cpp src/platform/Picture.cpp)

function(tavrinol_unity target)
  if(NOT TAVRINOL_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(keys)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE path)
    file(RELATIVE_PATH path ${TAVRINOL_UNITY_ROOT} ${path})
    if(path IN_LIST TAVRINOL_UNBATCHED)
      set_property(SOURCE ${src} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    get_filename_component(dir ${path} DIRECTORY)
    string(REGEX MATCH "^[^/]+(/[^/]+)?" dir "${dir}")
    string(MAKE_C_IDENTIFIER "${dir}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${TAVRINOL_UNITY_BATCH}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_property(SOURCE ${src} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes every source of a batch for a header and warns when a class there uses a
    # file-local type, which is what a source file's own classes may do.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
