# Refuses a path of one machine in the repository's files (every file git tracks under
# SOURCE_DIR; of a binary one, the text it holds). In the documents (the Markdown files, the
# help pages under help/): an absolute path of two folders or more whose first is none of the
# system's own (/tmp, /home, /usr ...), as the folder of a checkout or of a build machine is.
# In every file, the documents too: one under a folder where machines keep the clones the work
# is done in (a workstation's "work", a CI runner's "builds") or in root's home, and one in a
# home, in /tmp or under a mount that names a folder of a clone below a folder of its own, at
# its end too ("<home>/tavrinol/build", "<tmp>/clone/src/x.cpp"). Elsewhere than in the
# documents a made-up path of a test ("/nonexistent/x.png") stays what it is. A figure taken on
# a machine names its commit and build, not where they lay. A first folder in capitals alone is
# the program's switch ("/RUN") in a name.
# cmake -DSOURCE_DIR=<folder> [-DMADE_UP=<path>,... -DMADE_UP_IN=<regex>] -P CheckDocPaths.cmake
# MADE_UP: paths that are made up (the rows of this check's own fixture), accepted only in the
# files whose name relative to SOURCE_DIR MADE_UP_IN finds.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "The folder ${SOURCE_DIR} is missing.")
endif()
# Each file with what git reads in it ("w/-text" for a binary one, "w/" for one deleted), a tab
# and its name.
execute_process(COMMAND git -c safe.directory=* -c core.quotePath=false ls-files --eol
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE listing
  ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git cannot list the files of ${SOURCE_DIR}: ${error}")
endif()
string(REGEX MATCHALL "[^\n]+" listing "${listing}")
set(files "")
set(binaries "")
foreach(line ${listing})
  if(line MATCHES "^[^\t]* w/[ \t]")
    continue()  # deleted
  endif()
  string(REGEX REPLACE "^[^\t]*\t" "" name "${line}")
  list(APPEND files "${name}")
  if(line MATCHES "^[^\t]* w/-text[ \t]")
    list(APPEND binaries "${name}")
  endif()
endforeach()
list(SORT files)
set(document_names "^(.+[.]md|help/.+[.]html)$")
set(documents ${files})
list(FILTER documents INCLUDE REGEX "${document_names}")
if(NOT documents)
  message(FATAL_ERROR "No document to check: ${SOURCE_DIR} holds no .md file.")
endif()
string(REPLACE "," ";" MADE_UP "${MADE_UP}")

set(SYSTEM_FOLDERS bin boot dev etc home lib lib64 media mnt opt proc run sbin srv sys tmp usr
    var)
# Where a machine keeps the clones its work is done in, and root's home.
set(WORK_FOLDERS work builds root)
# The folders where a clone is put by hand, and the folders of a clone below them.
set(CLONE_PLACES home tmp mnt media srv var)
set(CLONE_FOLDERS build src tests scripts tools bench cmake docs help examples plugins)
set(faults "")
foreach(name ${files})
  if(name IN_LIST binaries)
    # Its runs of printable characters, one a line.
    file(STRINGS "${SOURCE_DIR}/${name}" text)
    string(REPLACE ";" "\n" text "${text}")
  else()
    file(READ "${SOURCE_DIR}/${name}" text)
  endif()
  set(document FALSE)
  if(name MATCHES "${document_names}")
    set(document TRUE)
  endif()
  if(name MATCHES "[.]html$")
    # Text after a tag starts a word; quotes written as entities are quotes. "&lt;folder&gt;/a"
    # stays a name made of a placeholder, as "<folder>/a" is in Markdown.
    string(REPLACE ">" "> " text "${text}")
    string(REPLACE "&quot;" "\"" text "${text}")
    string(REPLACE "&#39;" "'" text "${text}")
    string(REPLACE "&nbsp;" " " text "${text}")
  endif()
  # A path starts a word: at the start, after a blank, a bracket, a brace, a quote, a backtick,
  # "=", "<", the marks of Markdown ("**", a table's "|"), a list's ":" or ",", "file://" or a
  # shell's redirection (">", "2>>").
  # A resource of Qt (":/qt/etc") is no path.
  string(REGEX REPLACE "(^|[ \t\n(`'\"=<]):/" "\\1:" text "${text}")
  string(REGEX MATCHALL "(^|[[ \t\n({`'\"=<*|:,]|~~|_|-[IL]|file://|[ \t\n0-9&]>>?)/[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]*"
         paths "${text}")
  foreach(path ${paths})
    string(REGEX MATCH "/[A-Za-z0-9_.-]+/.*" path "${path}")
    # A full stop or Markdown's "_" after it ends a sentence or a mark.
    string(REGEX REPLACE "[._]+$" "" path "${path}")
    string(REGEX REPLACE "^/([^/]+)/.*$" "\\1" first "${path}")
    string(REGEX REPLACE "^/[^/]+/" "" rest "${path}")
    set(machine FALSE)
    if(first MATCHES "^[A-Z]+$")
      # The program's switch.
    elseif(first IN_LIST WORK_FOLDERS OR (document AND NOT first IN_LIST SYSTEM_FOLDERS))
      set(machine TRUE)
    elseif(first IN_LIST CLONE_PLACES)
      # Below the place a folder of its own (a user's, a clone's), then one of a clone's; the
      # last may be a file or the folder itself.
      string(REPLACE "/" ";" folders "${rest}")
      list(POP_FRONT folders)
      foreach(folder ${folders})
        if(folder IN_LIST CLONE_FOLDERS)
          set(machine TRUE)
        endif()
      endforeach()
    endif()
    if(machine AND path IN_LIST MADE_UP AND MADE_UP_IN AND name MATCHES "${MADE_UP_IN}")
      set(machine FALSE)
    endif()
    if(machine)
      string(APPEND faults "  ${name}: ${path}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Paths of one machine in the repository's files:\n${faults}")
endif()
list(LENGTH files count)
list(LENGTH documents documents_count)
message(STATUS "No path of one machine in ${count} files (${documents_count} documents).")
