# Refuses a path of one machine in the documents (the Markdown files at the top of SOURCE_DIR and
# under its docs folder, the help pages under help/): an absolute path of two folders or more
# whose first is none of the system's own (/tmp, /home, /usr ...), as the folder of a checkout or
# of a build machine is ("/work/...", "/builds/..."); one in root's home ("/root/..."); and one
# in a home or in /tmp that passes through a folder of a clone ("/home/u/tavrinol/build/test",
# "/tmp/clone/src/..."). A figure taken on a machine names its commit and build, not where they
# lay. A first folder in capitals alone is the program's switch ("/RUN") in a name.
# cmake -DSOURCE_DIR=<folder> -P CheckDocPaths.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "The folder ${SOURCE_DIR} is missing.")
endif()
file(GLOB documents RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.md")
file(GLOB_RECURSE nested RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/docs/*.md"
     "${SOURCE_DIR}/help/*.html")
list(APPEND documents ${nested})
if(NOT documents)
  message(FATAL_ERROR "No document to check: ${SOURCE_DIR} holds no .md file.")
endif()

set(SYSTEM_FOLDERS bin boot dev etc home lib lib64 media mnt opt proc run sbin srv sys tmp usr
    var)
# The folders where a clone is put by hand, and the folders of a clone below them.
set(CLONE_PLACES home tmp mnt media srv var)
set(CLONE_FOLDERS build src tests scripts tools bench cmake docs help examples plugins)
set(faults "")
foreach(document ${documents})
  file(READ "${SOURCE_DIR}/${document}" text)
  if(document MATCHES "[.]html$")
    # Text after a tag starts a word; quotes written as entities are quotes. "&lt;folder&gt;/a"
    # stays a name made of a placeholder, as "<folder>/a" is in Markdown.
    string(REPLACE ">" "> " text "${text}")
    string(REPLACE "&quot;" "\"" text "${text}")
    string(REPLACE "&#39;" "'" text "${text}")
    string(REPLACE "&nbsp;" " " text "${text}")
  endif()
  # A path starts a word: at the start, after a blank, a bracket, a brace, a quote, a backtick,
  # "=", "<", the marks of Markdown ("**", a table's "|"), a list's ":" or ",", or "file://".
  # A resource of Qt (":/qt/etc") is no path.
  string(REGEX REPLACE "(^|[ \t\n(`'\"=<]):/" "\\1:" text "${text}")
  string(REGEX MATCHALL "(^|[[ \t\n({`'\"=<*|:,]|~~|_|-[IL]|file://)/[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]*"
         paths "${text}")
  foreach(path ${paths})
    string(REGEX MATCH "/[A-Za-z0-9_.-]+/.*" path "${path}")
    string(REGEX REPLACE "^/([^/]+)/.*$" "\\1" first "${path}")
    string(REGEX REPLACE "^/[^/]+/" "" rest "${path}")
    set(machine FALSE)
    if(first MATCHES "^[A-Z]+$")
      # The program's switch.
    elseif(NOT first IN_LIST SYSTEM_FOLDERS)
      set(machine TRUE)
    elseif(first IN_LIST CLONE_PLACES)
      string(REPLACE "/" ";" folders "${rest}")
      list(POP_BACK folders)  # the last is a file or nothing
      foreach(folder ${folders})
        if(folder IN_LIST CLONE_FOLDERS)
          set(machine TRUE)
        endif()
      endforeach()
    endif()
    if(machine)
      string(APPEND faults "  ${document}: ${path}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Paths of one machine in the documents:\n${faults}")
endif()
list(LENGTH documents count)
message(STATUS "No path of one machine in ${count} documents.")
