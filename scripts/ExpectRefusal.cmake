# Runs a check over input made to break its rule, and passes only when the check refuses it:
# it exits non-zero, its output matches REFUSED and nothing of it matches ACCEPTED (when set).
# A check that prints its faults and still succeeds, or one that fails without naming them,
# fails here.
# cmake -DREFUSED=<regex> [-DACCEPTED=<regex>] -P ExpectRefusal.cmake -- <check> <argument>...

cmake_minimum_required(VERSION 3.25)

set(command "")
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
if(NOT command OR NOT REFUSED)
  message(FATAL_ERROR "usage: cmake -DREFUSED=<regex> [-DACCEPTED=<regex>] "
    "-P ExpectRefusal.cmake -- <check> <argument>...")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "The check accepted what it must refuse: it exited with 0.")
endif()
if(NOT output MATCHES "${REFUSED}")
  message(FATAL_ERROR "The check failed (${status}) without naming what it must: "
    "nothing of its output matches ${REFUSED}")
endif()
if(ACCEPTED AND output MATCHES "${ACCEPTED}")
  message(FATAL_ERROR "The check refused what it must accept: \"${CMAKE_MATCH_0}\".")
endif()
