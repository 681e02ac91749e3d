# Checks that every include under SOURCE_DIR points to the same layer or one below it:
#   platform <- widgets <- core (core/model <- core/circuit <- core/board, core/engine,
#   core/editing) <- ui <- the parts <- shell <- app
# The parts stand in two columns side by side that include nothing of each other: the front
# panel below the components (frontpanel <- components) and the hardware below the
# communication devices (hardware <- comm).
# The core includes no widget header, and its precompiled header (CORE_PCH) carries none.
# The engine lies below the board: it sees a board only through the circuit interface
# (core/circuit/Circuit.h) and includes nothing of core/board or core/editing; within the core
# only the board includes the engine.
# A hardware family (hardware/<family>/, one maker or kind of device) includes no other family:
# what several families share lies in hardware/framework or hardware/transport, which include
# no family themselves. Within the framework the device pattern (framework/device) lies below
# the kit of shared pieces (framework/kit) and includes nothing of it.
# An include written relative to its file ("../board/Platine.h") is judged by what it reaches.
# cmake -DSOURCE_DIR=<src> [-DCORE_PCH=<headers>] [-DWIDGET_HEADERS_DIR=<QtWidgets folder>]
#       -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(RANK_platform 0)
set(RANK_widgets 1)
set(RANK_core/model 2)
set(RANK_core/circuit 3)
set(RANK_core 4)          # core/board, core/engine, core/editing
set(RANK_ui 5)
set(RANK_frontpanel 6)
set(RANK_components 7)
set(RANK_hardware 6)
set(RANK_comm 7)
set(RANK_shell 8)
set(RANK_app 9)
# The two columns of the parts; a layer in a column includes no layer of the other.
set(COLUMN_frontpanel panel)
set(COLUMN_components panel)
set(COLUMN_hardware devices)
set(COLUMN_comm devices)
# The hardware folders every family may include; all other folders of hardware/ are families.
set(HARDWARE_SHARED framework transport)

# The layer of a path relative to SOURCE_DIR ("core/model/Iobt.h" -> core/model); empty when
# the path lies in no layer.
function(layer_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  set(layer "${top}")
  if(top STREQUAL "core")
    string(REGEX MATCH "^core/[^/]+" sub "${path}")
    if(sub STREQUAL "core/model" OR sub STREQUAL "core/circuit")
      set(layer ${sub})
    endif()
  endif()
  if(NOT DEFINED RANK_${layer})
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# Widget headers: every header of the QtWidgets module, or the common ones when its folder is
# not given.
set(widget_headers QWidget QDialog QDialogButtonBox QTreeWidget QTreeWidgetItem QLineEdit
  QPushButton QSpinBox QCheckBox QComboBox QLabel QVBoxLayout QHBoxLayout QFormLayout
  QGridLayout QGroupBox QApplication QMainWindow QMessageBox QFileDialog QMenu QScrollArea
  QFontComboBox QTableWidget QListWidget QToolButton QAbstractScrollArea)
if(WIDGET_HEADERS_DIR AND IS_DIRECTORY "${WIDGET_HEADERS_DIR}")
  file(GLOB all_widget_headers RELATIVE "${WIDGET_HEADERS_DIR}" "${WIDGET_HEADERS_DIR}/Q*")
  list(FILTER all_widget_headers EXCLUDE REGEX "\\.")
  list(APPEND widget_headers ${all_widget_headers})
endif()

set(faults "")
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "The folder ${SOURCE_DIR} is missing.")
endif()
get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
if(NOT files)
  message(FATAL_ERROR "No file to check: ${SOURCE_DIR} holds no .h or .cpp file.")
endif()
list(SORT files)
foreach(file ${files})
  layer_of("${file}" from)
  if(from STREQUAL "")
    string(APPEND faults "  ${file}: its folder belongs to no layer\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" target "${line}")
    set(shown "${target}")
    # A path with a "." or ".." anywhere in it is judged by the file it reaches, not by its
    # first folder: "../board/Platine.h" and "core/../core/board/Platine.h" both reach
    # core/board/Platine.h. As the compiler does, a quoted include is looked for beside the
    # including file first, then in the source folder, an angled one in the source folder only;
    # where neither file exists (the check's own fixtures), a path that begins with "." or ".."
    # counts from the including file's folder. Outside the source folder it is a library's.
    if(target MATCHES "(^|/)\\.\\.?(/|$)")
      string(REGEX MATCH "include[ \t]*([<\"])" opening "${line}")
      set(written "<${target}>")
      if(CMAKE_MATCH_1 STREQUAL "\"")
        set(written "\"${target}\"")
      endif()
      get_filename_component(folder "${file}" DIRECTORY)
      get_filename_component(beside "${target}" ABSOLUTE BASE_DIR "${root}/${folder}")
      get_filename_component(reached "${target}" ABSOLUTE BASE_DIR "${root}")
      if(written MATCHES "^\"" AND (EXISTS "${beside}"
                                  OR (NOT EXISTS "${reached}" AND target MATCHES "^\\.\\.?/")))
        set(reached "${beside}")
      endif()
      file(RELATIVE_PATH target "${root}" "${reached}")
      set(shown "${target} as ${written}")
    endif()
    if(from MATCHES "^core")
      string(REGEX REPLACE "^QtWidgets/" "" bare "${target}")
      if(target MATCHES "^QtWidgets/" OR bare IN_LIST widget_headers)
        string(APPEND faults "  ${file} includes the widget header ${shown}\n")
        continue()
      endif()
    endif()
    if(NOT target MATCHES "/")
      continue()  # beside the including file, or a library header
    endif()
    if(file MATCHES "^core/engine/" AND target MATCHES "^core/(board|editing)/")
      string(APPEND faults "  ${file} includes ${shown} (the engine lies below the board and "
        "sees it only through core/circuit/Circuit.h)\n")
      continue()
    endif()
    if(file MATCHES "^core/editing/" AND target MATCHES "^core/engine/")
      string(APPEND faults "  ${file} includes ${shown} (within the core only the board "
        "includes the engine)\n")
      continue()
    endif()
    if(file MATCHES "^hardware/([^/]+)/")
      set(from_family "${CMAKE_MATCH_1}")
      if(target MATCHES "^hardware/([^/]+)/")
        set(to_family "${CMAKE_MATCH_1}")
        if(NOT to_family STREQUAL from_family AND NOT to_family IN_LIST HARDWARE_SHARED)
          if(from_family IN_LIST HARDWARE_SHARED)
            string(APPEND faults "  ${file} includes ${shown} (hardware/${from_family} is "
              "shared by the families and includes none of them)\n")
          else()
            string(APPEND faults "  ${file} includes ${shown} (a hardware family includes no "
              "other family; shared pieces lie in hardware/framework or hardware/transport)\n")
          endif()
          continue()
        endif()
      endif()
    endif()
    if(file MATCHES "^hardware/framework/device/" AND target MATCHES "^hardware/framework/kit/")
      string(APPEND faults "  ${file} includes ${shown} (the device pattern lies below the "
        "kit of shared pieces)\n")
      continue()
    endif()
    layer_of("${target}" to)
    if(to STREQUAL "")
      continue()  # a library header such as QtCore/QString or sys/mman.h
    endif()
    if(DEFINED COLUMN_${from} AND DEFINED COLUMN_${to}
       AND NOT COLUMN_${from} STREQUAL COLUMN_${to})
      string(APPEND faults "  ${file} includes ${shown} (${from} and ${to} stand side by "
        "side and include nothing of each other)\n")
    elseif(RANK_${to} GREATER RANK_${from})
      string(APPEND faults "  ${file} includes ${shown} (${from} lies below ${to})\n")
    endif()
  endforeach()
endforeach()

foreach(header ${CORE_PCH})
  string(REGEX REPLACE "^<(QtWidgets/)?([^>]+)>$" "\\2" bare "${header}")
  if(header MATCHES "QtWidgets/" OR bare IN_LIST widget_headers)
    string(APPEND faults "  the core's precompiled header holds the widget header ${header}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "Layers hold over ${count} files.")
