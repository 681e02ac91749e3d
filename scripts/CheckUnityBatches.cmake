# A source built in a unity batch (cmake/UnityBuild.cmake) shares its file scope with the
# sources after it in the batch: a using-directive there reaches them too, and a source that
# leans on it then compiles only inside its batch. So a batched source holds a `using namespace`
# only inside a function (indented) or as the first line of a named namespace of its own
# (`namespace <file>_test {` then the directive), never at file scope or in an anonymous
# namespace, which the whole batch shares.
# cmake "-DSOURCE_DIR=<folder>;..." [-DEXCLUDE=<regex of paths>] -P CheckUnityBatches.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(faults "")
set(count 0)
foreach(dir ${SOURCE_DIR})
  file(GLOB_RECURSE sources ${dir}/*.cpp)
  list(SORT sources)
  foreach(src ${sources})
    if(EXCLUDE AND src MATCHES "${EXCLUDE}")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    file(READ ${src} content)
    # Neither list separators nor brackets of the source may reach CMake's lists.
    string(REPLACE ";" "," content "${content}")
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    string(REGEX MATCHALL "[^\n]*\nusing[ \t]+namespace[ \t]+[A-Za-z0-9_:]+" directives "\n${content}")
    foreach(directive ${directives})
      string(REGEX MATCH "^([^\n]*)\nusing[ \t]+namespace[ \t]+([A-Za-z0-9_:]+)$" parts "${directive}")
      set(before "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(NOT before MATCHES "^namespace[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*{")
        file(RELATIVE_PATH shown ${dir}/.. ${src})
        string(APPEND faults "  ${shown}: using namespace ${name} at file scope\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Using-directives that reach the other sources of a unity batch (qualify "
    "the names, or put the directive in the function or in a named namespace of the file's own):\n${faults}")
endif()
message(STATUS "No using-directive at file scope in ${count} batched sources.")
