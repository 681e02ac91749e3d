#!/usr/bin/env bash
# Counts the instructions of one operation of a benchmark, in every thread of its process: the
# benchmark run under callgrind with FEW and with MANY iterations (two benchmarks registered with
# those fixed counts, their names differing only in the count), the difference over MANY - FEW,
# so that what the process does before and after the loop drops out. Each further Release build
# (configured with -DTAVRINOL_BENCH=ON) runs the first build's benchmark source, compiled and
# linked as it builds that benchmark (build_bench_for.py), so that every build is measured by the
# same benchmark. One line a build: its commit and the count.
#
# Usage: scripts/count_instructions.sh NAME FILTER FEW MANY BUILD [BUILD...]
#   NAME    the benchmark program, bench/NAME.cpp
#   FILTER  its --benchmark_filter, %N standing for the count: 'ProjectorChanges%N/0/'
#   e.g. scripts/count_instructions.sh pictures 'ProjectorChanges%N/1/' 2 12 build/release ../base/build/release
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 5 ] || { sed -n '/^# Usage/,/^#   e.g./p' "$0"; exit 2; }
name=$1 filter=$2 few=$3 many=$4
shift 4
first=$(cd "$1" && pwd)
source_of() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }
source=$(source_of "$first")/bench/$name.cpp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$first" -j 3 --target "bench_$name" > "$work/build.log" 2>&1 ||
    { tail -5 "$work/build.log"; exit 1; }
collected() {
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" \
        --benchmark_filter="${filter//%N/$2}" 2>&1 | sed -n 's/.*Collected : //p'
}
for build in "$@"; do
    build=$(cd "$build" && pwd)
    program=$build/bench_$name
    if [ "$build" != "$first" ]; then
        program=$work/bench_$name.$RANDOM
        (cd "$build" && python3 "$here/build_bench_for.py" "$name" "$source" "$program") \
            > "$work/build.log" 2>&1 || { tail -5 "$work/build.log"; exit 1; }
    fi
    a=$(collected "$program" "$few") b=$(collected "$program" "$many")
    [ -n "$a" ] && [ -n "$b" ] || { echo "$build: the benchmark did not run" >&2; exit 1; }
    dirty=$(git -C "$(source_of "$build")" --no-optional-locks status --porcelain --untracked-files=no)
    echo "$(git -C "$(source_of "$build")" rev-parse --short HEAD)${dirty:+ with uncommitted changes}" \
        "$(( (b - a) / (many - few) ))"
done
