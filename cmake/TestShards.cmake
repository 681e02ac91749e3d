# Tests run by binary: each test binary is a few ctest entries, each a shard of its tests
# (GoogleTest's GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX), so that a test run starts a few dozen
# processes instead of one per test and `ctest -j` still spreads the work over the cores. A
# failing shard prints GoogleTest's output, which names the failing test.
set(TAVRINOL_TESTS_PER_SHARD 60 CACHE STRING "About how many tests one ctest entry runs")

# tavrinol_add_test_shards(<binary> SOURCES <files...> [FILTER <gtest filter>]
#                          [ENVIRONMENT <VAR=value...>])
function(tavrinol_add_test_shards target)
  cmake_parse_arguments(ARG "" "FILTER" "SOURCES;ENVIRONMENT" ${ARGN})
  set(count 0)
  foreach(src ${ARG_SOURCES})
    file(STRINGS ${src} tests REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH tests n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR shards "(${count} + ${TAVRINOL_TESTS_PER_SHARD} - 1) / ${TAVRINOL_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  set(args)
  if(ARG_FILTER)
    set(args --gtest_filter=${ARG_FILTER})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    math(EXPR number "${i} + 1")
    set(name ${target}_${number}of${shards})
    add_test(NAME ${name} COMMAND ${target} ${args})
    set(environment QT_QPA_PLATFORM=offscreen GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${i}
      ${ARG_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
endfunction()
