# The fuzz targets, defined once for both builds that make them: the test build (the top
# CMakeLists.txt: the tests' compiler and sanitizers, the replay driver FuzzReplay.cpp, the
# program's library) and scripts/fuzz.sh's build (tests/fuzz/CMakeLists.txt: clang, libFuzzer,
# an instrumented copy of the library). Whatever a target needs besides the library (a folder
# of headers, a source of another program) is said here once, so a need that one build lacks
# breaks the other too.
#
#   tavrinol_fuzz_targets(LIBRARY <library> [DRIVER <source>...] [LINK_OPTIONS <option>...])
#
# Makes fuzz_<name> for each tests/fuzz/fuzz_<name>.cpp, each from an object library
# fuzz_<name>_code of its own sources and the objects all targets share (tavrinol_fuzz_common:
# FuzzSupport.cpp and the driver), linked to the library; sets TAVRINOL_FUZZ_TARGETS to their
# names. The target fuzz_target_sources compiles the targets' own sources and the shared ones
# alone, without the library (what CI builds of scripts/fuzz.sh's build: scripts/fuzz.sh -c).
set(TAVRINOL_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# Compiles the target's sources as one that links the library would be, without linking it.
function(tavrinol_fuzz_compile_as_library target library)
  # Its folders as system ones, as a link makes those of Qt, whose headers would warn.
  target_include_directories(${target} SYSTEM PRIVATE
    $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE
    $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
  # Qt's headers want position-independent code.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(tavrinol_fuzz_targets)
  cmake_parse_arguments(FUZZ "" "LIBRARY" "DRIVER;LINK_OPTIONS" ${ARGN})
  set(root ${TAVRINOL_FUZZ_DIR}/../..)
  # The targets' sources declare no Qt object. Without moc, and given what compiling against the
  # library takes rather than the library (whose moc step every object of a target that links
  # it waits for), they compile without waiting for the library.
  add_library(tavrinol_fuzz_common OBJECT ${TAVRINOL_FUZZ_DIR}/FuzzSupport.cpp ${FUZZ_DRIVER})
  set_target_properties(tavrinol_fuzz_common PROPERTIES AUTOMOC OFF)
  tavrinol_fuzz_compile_as_library(tavrinol_fuzz_common ${FUZZ_LIBRARY})
  # Qt's headers, which each target's source spends most of its compile on, parsed once.
  target_precompile_headers(tavrinol_fuzz_common PRIVATE
    <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QIODevice>
    <QtCore/QFile> <QtCore/QDir> <QtGui/QPainter> <QtGui/QColor> <QtWidgets/QApplication>
    <QtWidgets/QWidget> <vector> <memory> <functional> <string>)
  set(own_objects $<TARGET_OBJECTS:tavrinol_fuzz_common>)
  file(GLOB sources CONFIGURE_DEPENDS ${TAVRINOL_FUZZ_DIR}/fuzz_*.cpp)
  set(targets)
  foreach(src ${sources})
    get_filename_component(target ${src} NAME_WE)
    add_library(${target}_code OBJECT ${src})
    set_target_properties(${target}_code PROPERTIES AUTOMOC OFF)
    target_precompile_headers(${target}_code REUSE_FROM tavrinol_fuzz_common)
    # FuzzSupport.h beside the targets; the tests' own models of devices (tests/hardware ...).
    target_include_directories(${target}_code PRIVATE ${TAVRINOL_FUZZ_DIR} ${root}/tests)
    tavrinol_fuzz_compile_as_library(${target}_code ${FUZZ_LIBRARY})
    add_executable(${target} $<TARGET_OBJECTS:${target}_code>
                   $<TARGET_OBJECTS:tavrinol_fuzz_common>)
    target_link_libraries(${target} PRIVATE ${FUZZ_LIBRARY})
    target_link_options(${target} PRIVATE ${FUZZ_LINK_OPTIONS})
    list(APPEND own_objects $<TARGET_OBJECTS:${target}_code>)
    list(APPEND targets ${target})
  endforeach()
  # The web server's request parser lives with its program.
  target_sources(fuzz_web_code PRIVATE ${root}/tools/webserver/HttpRequest.cpp)
  target_include_directories(fuzz_web_code PRIVATE ${root}/tools/webserver)
  # The media process's decoding lives with its program, and links FFmpeg.
  target_sources(fuzz_media_code PRIVATE ${root}/tools/mediaworker/MediaDecoder.cpp)
  target_include_directories(fuzz_media_code PRIVATE ${root}/tools/mediaworker)
  target_link_libraries(fuzz_media_code PRIVATE PkgConfig::MEDIA_DECODING)
  target_link_libraries(fuzz_media PRIVATE PkgConfig::MEDIA_DECODING)
  # The object files themselves, not the object libraries, whose targets wait for the library.
  add_custom_target(fuzz_target_sources DEPENDS ${own_objects})
  # What a target is given here is all it is given: a build that adds a source, a folder of
  # headers, a library or an option to one outside this definition stops when it is configured,
  # so that the other build cannot lack it where it would stop only at linking.
  set(defined tavrinol_fuzz_common)
  foreach(target ${targets})
    list(APPEND defined ${target} ${target}_code)
  endforeach()
  foreach(target ${defined})
    foreach(property ${TAVRINOL_FUZZ_KEPT})
      get_target_property(value ${target} ${property})
      set_property(GLOBAL PROPERTY TAVRINOL_FUZZ_${target}_${property} "${value}")
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY TAVRINOL_FUZZ_DEFINED ${defined})
  cmake_language(DEFER CALL tavrinol_fuzz_targets_as_defined)
  set(TAVRINOL_FUZZ_TARGETS ${targets} PARENT_SCOPE)
  set(TAVRINOL_FUZZ_OWN_OBJECTS ${own_objects} PARENT_SCOPE)
endfunction()

set(TAVRINOL_FUZZ_KEPT SOURCES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS
    LINK_LIBRARIES LINK_OPTIONS LINK_DIRECTORIES)
function(tavrinol_fuzz_targets_as_defined)
  get_property(defined GLOBAL PROPERTY TAVRINOL_FUZZ_DEFINED)
  foreach(target ${defined})
    foreach(property ${TAVRINOL_FUZZ_KEPT})
      get_target_property(value ${target} ${property})
      get_property(given GLOBAL PROPERTY TAVRINOL_FUZZ_${target}_${property})
      if(NOT "${value}" STREQUAL "${given}")
        message(FATAL_ERROR "The fuzz target ${target} is given ${property} outside "
          "tests/fuzz/FuzzTargets.cmake, which both builds of the fuzz targets share "
          "(defined: ${given}; now: ${value})")
      endif()
    endforeach()
  endforeach()
endfunction()
