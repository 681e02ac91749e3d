#!/usr/bin/env bash
# Times opening a project through the program under the offscreen platform: the processor time
# (user + system, all threads) and the wall time until the program is idle (no clock tick of
# processor time in 0.5 s; read every 0.1 s), and the peak memory (maximum resident set, by
# /usr/bin/time). The program is then ended by SIGTERM.
#
# Usage: scripts/time_open.sh <program> <project> [cores for taskset, default: all]
# Prints: seconds of processor time, seconds of wall time, MB of peak memory.
set -euo pipefail
program=$1
project=$2
cores=${3:-0-$(($(nproc) - 1))}
report=$(mktemp)
trap 'rm -f "$report"' EXIT

tick_ns=$((1000000000 / $(getconf CLK_TCK)))
cpu_ns() { awk -v t="$tick_ns" '{printf "%.0f\n", ($14 + $15) * t}' "/proc/$1/stat" 2>/dev/null || echo 0; }
now_ns() { date +%s%N; }

start=$(now_ns)
QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$report" \
    taskset -c "$cores" "$program" "$project" >/dev/null 2>&1 &
timer=$!
pid=""
while [ -z "$pid" ]; do
    pid=$(pgrep -P "$timer" || true)
    sleep 0.01
done
last=$(cpu_ns "$pid")
lastAt=$(now_ns)
quiet=0
while kill -0 "$pid" 2>/dev/null && [ "$quiet" -lt 5 ]; do
    sleep 0.1
    cpu=$(cpu_ns "$pid")
    if [ "$cpu" -ne "$last" ]; then
        last=$cpu
        lastAt=$(now_ns)
        quiet=0
    else
        quiet=$((quiet + 1))
    fi
done
kill -TERM "$pid" 2>/dev/null || true
wait "$timer" || true
awk -v cpu="$last" -v wall="$((lastAt - start))" -v kb="$(tail -1 "$report")" \
    'BEGIN { printf "%.2f s processor, %.2f s wall, %.0f MB\n", cpu / 1e9, wall / 1e9, kb / 1024 }'
