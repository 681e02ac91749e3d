# Tests run by binary: each test binary is a few ctest entries, each a shard of its tests
# (GoogleTest's GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX), so that a test run starts a few dozen
# processes instead of one per test and `ctest -j` still spreads the work over the cores. A
# failing shard prints GoogleTest's output, which names the failing test.
#
# Every entry reports through the test main's exit code (tests/common/TestMain.cpp): an entry
# that ran no test fails, one in which a test skipped (and none failed) is reported by ctest as
# skipped. Tests that skip where the machine does not allow them run in entries of their own, so
# that their skip does not hide the passes of a whole shard: the tests that need root, those
# that declare a TFullDisk (tests/common/FullDisk.h mounts a tmpfs) or skip when not root
# (`if (::geteuid() != 0)`), are <binary>_root.
set(TAVRINOL_TESTS_PER_SHARD 60 CACHE STRING "About how many tests one ctest entry runs")
set(TAVRINOL_TEST_SKIPPED_EXIT 77)

# tavrinol_add_test_entry(<name> <binary> <gtest filter> [<environment>...])
function(tavrinol_add_test_entry name target filter)
  add_test(NAME ${name} COMMAND ${target} --gtest_filter=${filter})
  set(environment QT_QPA_PLATFORM=offscreen ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${TAVRINOL_TEST_SKIPPED_EXIT}
    ENVIRONMENT "${environment}")
endfunction()

# tavrinol_add_test_shards(<binary> SOURCES <files...> [OWN <name> <filter>]...)
# OWN gives tests of the binary an entry of their own (a positive filter); the shards run the rest.
function(tavrinol_add_test_shards target)
  cmake_parse_arguments(ARG "" "" "SOURCES;OWN" ${ARGN})
  set(count 0)
  set(root_tests)
  foreach(src ${ARG_SOURCES})
    file(STRINGS ${src} lines
      REGEX "^[ \t]*((TEST|TEST_F|TEST_P|TYPED_TEST)\\(|TFullDisk[ \t]|if \\((::)?geteuid\\(\\) != 0\\))")
    set(current "")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
        math(EXPR count "${count} + 1")
        set(current "")
        if(line MATCHES "^[ \t]*(TEST|TEST_F)\\(([A-Za-z0-9_]+),[ \t]*([A-Za-z0-9_]+)\\)")
          set(current "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
        endif()
      elseif(current)
        list(APPEND root_tests ${current})
        set(current "")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES root_tests)
  string(REPLACE ";" ":" root_filter "${root_tests}")

  # Entries of their own, without the tests that need root.
  set(own_filters)
  set(own ${ARG_OWN})
  while(own)
    list(POP_FRONT own name filter)
    list(APPEND own_filters ${filter})
    if(root_tests)
      string(APPEND filter "-${root_filter}")
    endif()
    tavrinol_add_test_entry(${name} ${target} ${filter})
  endwhile()
  if(root_tests)
    tavrinol_add_test_entry(${target}_root ${target} ${root_filter})
    list(APPEND own_filters ${root_tests})
  endif()

  math(EXPR shards "(${count} + ${TAVRINOL_TESTS_PER_SHARD} - 1) / ${TAVRINOL_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  string(REPLACE ";" ":" shard_filter "-${own_filters}")
  if(NOT own_filters)
    set(shard_filter "*")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    math(EXPR number "${i} + 1")
    tavrinol_add_test_entry(${target}_${number}of${shards} ${target} ${shard_filter}
      GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${i})
  endforeach()
endfunction()
