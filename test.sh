#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
export QT_QPA_PLATFORM=offscreen
# The leak checker of this compiler misreads a thread's dynamic TLS table in some link layouts
# and aborts after a passing test; not intercepting __tls_get_addr avoids that.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/common/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Line tables only: the sanitizers' traces keep their files and lines, the build is lighter.
# The benchmarks are built and run by the Release configuration, not here.
phase() { echo "test.sh: $1 took $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }
phase_start=$SECONDS
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTAVRINOL_SANITIZE=ON -DTAVRINOL_BENCH=OFF >/dev/null
phase configure
cmake --build build/test -j "$(nproc)"
phase build
# The README's libFuzzer build (scripts/fuzz.sh), configured as that command configures it,
# compiles the fuzz targets' own sources with clang and runs its compiles of the program's
# sources stopped before code is made: CI fails where that command would stop. Whatever else
# the targets need comes from the definition the test build shares and links.
status=0
./scripts/fuzz.sh -c || status=$?
phase "the libFuzzer build's compiles"
# The tests, a few processes per test binary, and every reader of stored data driven over its
# fuzz corpus (tests/fuzz) for a fixed number of inputs.
cd build/test
ctest --output-on-failure --no-tests=error -j "$(nproc)" || status=$?
# ctest shows no output of an entry that skipped: name its skipped tests here.
skipped=$(sed -n 's/^\[  SKIPPED \] \([A-Za-z0-9_/]*\.[A-Za-z0-9_/]*\).*/\1/p' \
  Testing/Temporary/LastTest.log | sort -u)
if [ -n "$skipped" ]; then
  echo "test.sh: these tests skipped:"
  echo "$skipped" | sed 's/^/  /'
fi
phase tests
exit "$status"
