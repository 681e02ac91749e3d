# Refuses a path of one machine in the documents (the Markdown files at the top of SOURCE_DIR and
# in its docs folder): an absolute path of two folders or more whose first is none of the
# system's own (/tmp, /home, /usr ...), as the folder of a checkout or of a build machine is
# ("/work/...", "/builds/..."). A figure taken on a machine names its commit and build, not where
# they lay. A first folder in capitals alone is the program's switch ("/RUN") in a name.
# cmake -DSOURCE_DIR=<folder> -P CheckDocPaths.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "The folder ${SOURCE_DIR} is missing.")
endif()
file(GLOB documents RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.md" "${SOURCE_DIR}/docs/*.md")
if(NOT documents)
  message(FATAL_ERROR "No document to check: ${SOURCE_DIR} holds no .md file.")
endif()

set(SYSTEM_FOLDERS bin boot dev etc home lib lib64 media mnt opt proc root run sbin srv sys tmp
    usr var)
set(faults "")
foreach(document ${documents})
  file(READ "${SOURCE_DIR}/${document}" text)
  # A path starts a word: at the start, after a blank, a bracket, a quote, a backtick or "=".
  string(REGEX MATCHALL "(^|[ \t\n(\\[`'\"=<])/[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]*" paths "${text}")
  foreach(path ${paths})
    string(REGEX REPLACE "^[^/]*/([^/]+)/.*$" "\\1" first "${path}")
    if(NOT first IN_LIST SYSTEM_FOLDERS AND NOT first MATCHES "^[A-Z]+$")
      string(REGEX MATCH "/.*" path "${path}")
      string(APPEND faults "  ${document}: ${path}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Paths of one machine in the documents:\n${faults}")
endif()
list(LENGTH documents count)
message(STATUS "No path of one machine in ${count} documents.")
