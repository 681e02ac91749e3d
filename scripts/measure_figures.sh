#!/usr/bin/env bash
# Measures the figures of docs/benchmarks.md, "Current figures", in one run: a final Release
# build against a base Release build (both configured with -DTAVRINOL_BENCH=ON), the two
# alternated in every round, pinned to given cores. The raw output, each piece's duration and
# load average (run.txt) and summary.md (the tables to paste) go into one results folder.
#
# Usage: scripts/measure_figures.sh [-q] [-c CORES] [-p CORES] [-o DIR] FINAL BASE [ROUNDS]
#   FINAL, BASE  Release build folders, e.g. build/release
#   ROUNDS       rounds of the side-by-side pieces, default 3; the step benchmarks take three
#                times as many (they are short, and their rounds vary the most)
#   -c CORES     the run's cores, default 6,7: the benchmarks take the first, the program all
#   -p CORES     the cores of bench_hostile_peers, whose peers are threads, default 2,3
#   -q           quick: short benchmark times, for trying the script, not for figures
#   -o DIR       the results folder, default figures-<UTC date and time>
# scripts/measure_figures.sh -s DIR writes DIR/summary.md again from DIR's raw output.
#
# The base's side-by-side benchmarks are the final commit's benchmark sources, compiled with
# the base's compile command and linked with its library; a source that does not compile
# against the base falls back to the base's own program (run.txt says so). The program runs
# from a copy in the results folder, so that neither build folder is written to.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command_line="$0 $*"

cores=6,7 peers=2,3 quick=0 out="" summary_only=""
while getopts qc:p:o:s: opt; do
    case $opt in
        q) quick=1 ;; c) cores=$OPTARG ;; p) peers=$OPTARG ;; o) out=$OPTARG ;;
        s) summary_only=$OPTARG ;; *) sed -n '/^# Usage/,/^# scripts/p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

summarise() {
    python3 - "$1" <<'EOF'
import glob, json, os, re, statistics, subprocess, sys
out = sys.argv[1]
info = dict(l.rstrip('\n').split(': ', 1) for l in open(f'{out}/run.txt') if ': ' in l)
builds = ('final', 'base')
commit = {b: info[b].split()[0] for b in builds}
def k(v):
    for div, unit in ((1e6, ' M'), (1e3, ' k')):
        if v >= div:
            return f'{v / div:.3g}{unit}'
    return f'{v:.3g}'
def n(v):
    return f'{v:,.0f}'.replace(',', ' ')
def spread(values, fmt='{:.3g}'):
    values = sorted(values)
    m = fmt.format(statistics.median(values))
    return m if len(values) == 1 else f'{m} ({fmt.format(values[0])} to {fmt.format(values[-1])})'
def table(head, rows):
    lines = ['| ' + ' | '.join(head) + ' |', '|' + ' --- |' * len(head)]
    return '\n'.join(lines + ['| ' + ' | '.join(r) + ' |' for r in rows]) + '\n'
def json_runs(pattern):
    return [{b['name']: b for b in json.load(open(f))['benchmarks']} for f in sorted(glob.glob(pattern))]

# bench_board_size: per round and layout, the rows of 1 000 and 10 000 gates.
def board():
    """The board"""
    layouts = {'Short': 'short wires', 'Long-bus': 'buses below',
               'Long-bus written backwards': 'written backwards', 'Long-bus across': 'across',
               'Long-bus shuffled': 'pieces shuffled'}
    board = {b: [] for b in builds}
    for b in builds:
        for f in sorted(glob.glob(f'{out}/board/{b}.*.txt')):
            rounds, layout = {}, None
            for line in open(f):
                m = re.match(r'(.*) wires\. Seconds', line)
                if m:
                    # A layout the table leaves out (not every build's benchmark has it): skipped.
                    layout = layouts.get(m.group(1))
                f_ = line.split()
                if layout and len(f_) == 20 and f_[0].isdigit():
                    cpu = [float(x.strip('()')) for x in f_[5::2]]
                    names = ('read', 'normalise', 'open', 'select', 'paste', 'drag', 'delete', 'add')
                    rounds[(layout, int(f_[0]))] = dict(zip(names, cpu), stored=int(f_[1]), wires=int(f_[2]))
            board[b].append(rounds)
    def cell(b, layout, gates, what):
        return spread([r[(layout, gates)][what] for r in board[b]]) + ' s'
    def growth(b, layout):
        return 'x' + spread([r[(layout, 10000)]['open'] / r[(layout, 1000)]['open'] for r in board[b]], '{:.1f}')
    rows = []
    for layout in list(layouts.values())[1:]:
        rows.append([f'long-bus open, 10 000 gates, {layout}'] + [cell(b, layout, 10000, 'open') for b in builds])
    for layout in list(layouts.values())[1:]:
        rows.append([f'long-bus open, growth 1 000 to 10 000 gates, {layout}'] + [growth(b, layout) for b in builds])
    for layout in list(layouts.values())[1:]:
        rows.append([f'long-bus paste, 10 000 gates, {layout}'] + [cell(b, layout, 10000, 'paste') for b in builds])
    short = 'short wires'
    rows.append(['short wires, 1 000 / 10 000 gates: items stored (wires after the open)'] +
                [' / '.join(f"{n(board[b][0][(short, g)]['stored'])} ({n(board[b][0][(short, g)]['wires'])})"
                            for g in (1000, 10000)) for b in builds])
    for what, label in (('open', 'open'), ('select', 'select all'), ('paste', 'paste'),
                        ('drag', 'drag'), ('delete', 'delete all')):
        rows.append([f'short wires, {label}, 1 000 / 10 000 gates'] +
                    [cell(b, short, 1000, what) + ' / ' + cell(b, short, 10000, what) for b in builds])
    return '### The board\n\n' + table(['figure', commit['final'], commit['base']], rows)

# The program: processor time until idle, wall time, peak memory of each file.
def program():
    """The open through the program"""
    opens = {}
    for line in open(f'{out}/program/results.txt'):
        m = re.match(r'\d+ (\w+) (\S+): ([\d.]+) s processor, ([\d.]+) s wall, (\d+) MB', line)
        if m:  # a run that failed has no figures
            opens.setdefault((m.group(1), m.group(2)), []).append(tuple(float(x) for x in m.groups()[2:]))
    def open_cell(b, f):
        runs = opens[(b, f)]
        mb = sorted({int(r[2]) for r in runs})
        return (spread([r[0] for r in runs], '{:.2f}') + ' s, wall ' + spread([r[1] for r in runs], '{:.2f}')
                + ' s, ' + (f'{mb[0]}' if len(mb) == 1 else f'{mb[0]} to {mb[-1]}') + ' MB')
    names = {'down': 'buses below', 'backwards': 'written backwards', 'across': 'across',
             'shuffled': 'pieces shuffled'}
    rows = [[f'long-bus project opened through the program, {n(g)} gates, {names[l]}']
            + [open_cell(b, f'long_bus_{g}_{l}.prj') for b in builds]
            for g in (10000, 3000) for l in names]
    rows.append(['the program alone (a board of 10 gates)'] + [open_cell(b, 'long_bus_10_down.prj') for b in builds])
    return '\n### The open through the program\n\n' + table(['figure', commit['final'], commit['base']], rows)

# The step: steps/s per round, the ratio final / base of each round, instructions per step.
def step():
    """The step"""
    labels = {'BM_NotChain': 'NOT chain', 'BM_GateMesh': 'mesh, few changes',
              'BM_BusyGateMesh': 'mesh, most change', 'BM_CarryGateMesh': 'mesh fed by a counter',
              'BM_Counters16': '100 counters', 'BM_FlipFlopCounter': '30 JK counters',
              'BM_Counter16': 'one counter (goal 1.4)', 'BM_FlipFlopCounter1': 'one JK counter (goal 1.45)'}
    def label(name):
        lane = re.match(r'BM_(StepRateChain|StepRateRing|BareVirtualLoop)/(\d+)(/\d)?$', name)
        if not lane:
            return labels[name]
        kind = {'StepRateChain': 'chain of', 'StepRateRing': 'ring of', 'BareVirtualLoop':
                'bare loop reading its neighbour,' if lane.group(3) == '/1' else 'bare loop alone,'}
        return kind[lane.group(1)] + ' ' + f'{int(lane.group(2)):,}'.replace(',', ' ')
    ir = {}
    for f in glob.glob(f'{out}/callgrind/*.out'):
        b, name = os.path.basename(f)[:-4].split('.')
        tree = subprocess.run(['callgrind_annotate', '--inclusive=yes', '--tree=caller', f],
                              capture_output=True, text=True).stdout
        # Each function's callers ("<", with their calls) come right before it ("*", inclusive cost).
        steps = total = 0
        for line in tree.splitlines():
            if '< ' in line:
                steps += int(re.search(r'\(([\d,]+)x\) \[', line).group(1).replace(',', ''))
            elif '*  ' in line and 'TPlatine::SimStep()' in line:
                total = int(line.split()[0].replace(',', ''))
                break
            elif '*  ' in line or not line.strip():
                steps = 0
        ir[(b, name)] = (total / steps, steps) if steps else (0, 0)
    rows, text = [], ''
    for bench in ('logic_topologies', 'step_rate'):
        runs = {b: json_runs(f'{out}/step/{b}.{bench}.*.json') for b in builds}
        for name in runs['final'][0]:
            rate = {b: [r[name]['steps/s'] for r in runs[b]] for b in builds}
            row = [label(name),
                   *(k(statistics.median(rate[b])) for b in ('base', 'final')),
                   spread([f / b for f, b in zip(rate['final'], rate['base'])], '{:.2f}')]
            if bench == 'logic_topologies':
                row.append(' / '.join(n(ir[(b, name)][0]) for b in ('base', 'final'))
                           + ' (' + ' / '.join(n(ir[(b, name)][1]) for b in ('base', 'final')) + ' steps)')
            rows.append(row)
        if bench == 'logic_topologies':
            text += ('\n### The step\n\n`bench_logic_topologies`, steps/s\n\n'
                     + table(['topology', commit['base'], commit['final'], 'ratio',
                              f"instructions per step, {commit['base']} / {commit['final']}"], rows))
        else:
            text += '\n`bench_step_rate`, steps/s\n\n' + table(['lane', commit['base'], commit['final'], 'ratio'], rows)
        rows = []
    return text

# The devices, the final build alone.
def devices():
    """The devices"""
    idle = json_runs(f'{out}/devices/idle_devices.json')[0]
    kinds = {n.split('/')[1]: v for n, v in idle.items()}
    rows = [['idle device, ns per step on a 100-gate board (goal: under 200)',
             ', '.join(f"{kind} {v['device ns']:.0f}" for kind, v in kinds.items())
             + '; board alone ' + spread([v['board ns'] for v in kinds.values()], '{:.0f}')]]
    serial = {n.split('/')[0]: v for n, v in json_runs(f'{out}/devices/serial_receive.json')[0].items()}
    rows.append(['serial receive, steps/s', f"quiet board {k(serial['BM_StepRateQuiet']['steps/s'])}; while the peer "
                 f"sends 10 kB/s {k(serial['BM_StepRate10kBs']['steps/s'])} ({n(serial['BM_StepRate10kBs']['bytes/s'])} "
                 f"bytes/s consumed); as fast as the pty takes lines {serial['BM_ComReceiveThroughput']['bytes/s'] / 1e6:.2f} MB/s"])
    peers = [{n.split('/')[0]: v for n, v in r.items()} for r in json_runs(f'{out}/devices/hostile_peers.*.json')]
    each = lambda bm, c, fmt='{:.3g}': ', '.join(fmt.format(r[bm][c]).replace(',', ' ') for r in peers)
    rows.append(['1 000 peers on one raw TCP server', f"served {each('BM_ServerThousandPeers', 'served', '{:.0f}')}; refused "
                 f"{each('BM_ServerThousandPeers', 'refused', '{:.0f}')}; threads gained {each('BM_ServerThousandPeers', 'threads', '{:.0f}')}"])
    flood = 'BM_SerialFloodingPeer'
    rows.append(["serial peer sending 10 MB without a CR: 99.9th percentile of a step's wall time (goal: under 0.2 ms)",
                 each(flood, 'p99.9 step ms') + ' ms'])
    rows.append(['the same: longest step, longest processor time of one step, time for the 10 MB, steps over 1 ms (preempted)',
                 f"{each(flood, 'longest step ms')} ms; {each(flood, 'longest cpu ms')} ms; {each(flood, 'seconds')} s; "
                 f"{each(flood, 'steps over 1 ms', '{:.0f}')} ({each(flood, 'preempted', '{:.0f}')})"])
    lines = 'BM_SerialLinesFloodingPeer'
    rows.append(['thermometer against a line flood (2 s)', f"99.9th percentile {each(lines, 'p99.9 step ms')} ms; steps over 1 ms "
                 f"{each(lines, 'steps over 1 ms', '{:.0f}')} ({each(lines, 'preempted', '{:.0f}')} preempted); steps {each(lines, 'steps', '{:,.0f}')}"])
    mflood = 'BM_ModbusFloodingPeer'
    rows.append(['Modbus/TCP flooding peer (2 s)', f"steps {each(mflood, 'steps', '{:,.0f}')}; requests {each(mflood, 'requests', '{:,.0f}')}; "
                 f"longest step {each(mflood, 'longest step ms', '{:.2g}')} ms"])
    modbus = {n.split('/')[0]: v for n, v in json_runs(f'{out}/devices/modbus.json')[0].items()}
    poll = modbus['BM_ModbusTcpReadRequests']
    rows.append(['Modbus/TCP polling a local slave', f"{n(poll['requests/s'])} requests/s at {k(poll['steps/s'])} steps/s "
                 f"({poll['steps/request']:.1f} steps per request); without a server {k(modbus['BM_ModbusIdleCircuit']['steps/s'])} steps/s"])
    cost = {}
    for test, v in json_runs(f'{out}/devices/step_cost.json')[0].items():
        _, cls, mode = test.split('/')[:3]
        cost.setdefault(mode, {})[cls] = v
    def costs(mode, limit):
        inv = cost[mode]['TBTInverter']['ns/component']
        top = max(cost[mode].items(), key=lambda kv: kv[1]['ns/component'])
        over = sum(v['ns/component'] > limit * inv for v in cost[mode].values())
        allocating = sum(v['alloc/component'] > 0 for v in cost[mode].values())
        return (f"{mode}: inverter {inv:.1f}, {over} of {len(cost[mode])} classes over {limit}x, the most {top[0]} "
                f"{n(top[1]['ns/component'])} ({top[1]['alloc/component']:.2g} allocations), {allocating} allocating")
    rows.append(['step cost, ns per component and step', costs('changing', 5) + '; ' + costs('constant', 2)])
    return f"\n### The devices ({commit['final']} alone)\n\n" + table(['figure', commit['final']], rows)

text = ''
for group in (board, program, step, devices):
    try:
        text += group()
    except Exception as error:  # a piece that failed or was cut short: the others still count
        text += f'\n### {group.__doc__}\n\nnot measured: {type(error).__name__} {error}\n'

head = (f"FINAL {info['final']}, BASE {info['base']}; {info['rounds']} rounds ({info['step rounds']} of the step), "
        f"{info['started']} to {info.get('ended', '?')}, load average {info['load at start']} at the start, "
        f"{info.get('load at end', '?')} at the end; cores {info['cores']}, peers' cores {info['peer cores']}; "
        f"{info['machine']}{'; QUICK MODE, not figures' if info['quick'] == '1' else ''}. Pieces: "
        + '; '.join(f'{k[6:]} {v}' for k, v in info.items() if k.startswith('piece ')) + '.\n\n'
        + ''.join(f'NOTE {l}\n' for l in open(f'{out}/run.txt') if l.startswith(('failed:', 'bench_'))))
open(f'{out}/summary.md', 'w').write(head + text)
print(head + text)
EOF
}

if [ -n "$summary_only" ]; then
    summarise "$summary_only"
    exit 0
fi
[ $# -ge 2 ] || { sed -n '/^# Usage/,/^# scripts/p' "$0"; exit 2; }
FINAL=$(cd "$1" && pwd) BASE=$(cd "$2" && pwd) rounds=${3:-3}
out=${out:-figures-$(date -u +%Y%m%dT%H%M)}
out=$(mkdir -p "$out" && cd "$out" && pwd)
core=${cores%%,*}
step_rounds=$((3 * rounds))
min_time=0.3 cost_args=()
[ "$quick" = 1 ] && min_time=0.02 cost_args=(--benchmark_filter='TBTInverter|TBTAnd|TBTTextDisplay')
note() { echo "$1: $2" >> "$out/run.txt"; }
failed() { note failed "${1#"$out"/} (exit $?)"; }
source_of() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }
commit_of() {
    local dirty
    dirty=$(git -C "$(source_of "$1")" --no-optional-locks status --porcelain --untracked-files=no)
    echo "$(git -C "$(source_of "$1")" rev-parse --short HEAD)${dirty:+ with uncommitted changes}"
}
order() { if (($1 % 2)); then echo final base; else echo base final; fi; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Google Benchmark programs: the console output beside the JSON.
run_bench() {
    local stem=$1 on=$2
    shift 2
    QT_QPA_PLATFORM=offscreen taskset -c "$on" "$@" --benchmark_out="$stem.json" \
        --benchmark_out_format=json > "$stem.txt" 2>&1 || failed "$stem"
}

# bench_<name> of the final's source, built with the base's compile and link commands.
build_for_base() {
    (cd "$BASE" && python3 "$here/build_bench_for.py" "$1" "$(source_of "$FINAL")/bench/$1.cpp" \
        "$out/bin/bench_$1") > "$out/bin/bench_$1.log" 2>&1
}

declare -A bench
prepare() {
    cmake --build "$FINAL" -j 3 --target tavrinol40 make_long_bus_project bench_board_size \
        bench_logic_topologies bench_step_rate bench_idle_devices bench_serial_receive \
        bench_hostile_peers bench_modbus bench_step_cost > "$out/bin/build.log" 2>&1 ||
        { tail -5 "$out/bin/build.log"; echo "FINAL must be configured with -DTAVRINOL_BENCH=ON" >&2; exit 1; }
    for name in board_size logic_topologies step_rate; do
        bench[final.$name]=$FINAL/bench_$name
        if build_for_base "$name"; then
            bench[base.$name]=$out/bin/bench_$name
        else
            bench[base.$name]=$BASE/bench_$name
            note "bench_$name of BASE" "its own program (the final's source does not compile against it)"
        fi
    done
    for build in final base; do
        local from=$FINAL
        [ "$build" = base ] && from=$BASE
        mkdir -p "$out/bin/$build"
        cp "$from/tavrinol40" "$out/bin/$build/"
        for f in "$from"/lib*.so "$from/QJN_BIBO" "$from/help" "$from/tvwebserver"; do
            [ -e "$f" ] && ln -sfn "$f" "$out/bin/$build/"
        done
    done
}

board() {
    for ((r = 1; r <= rounds; r++)); do
        for build in $(order "$r"); do
            taskset -c "$core" "${bench[$build.board_size]}" --sizes=1000,10000 \
                > "$out/board/$build.$r.txt" 2>&1 || failed "$out/board/$build.$r.txt"
        done
    done
}

# The long-bus projects of the final's tool, opened by each build's program.
program() {
    local files=(10_down 10000_down 10000_backwards 10000_across 10000_shuffled 3000_down 3000_backwards
                 3000_across 3000_shuffled)
    for file in "${files[@]}"; do
        "$FINAL/make_long_bus_project" "${file%_*}" "$out/program/long_bus_$file.prj" "${file#*_}" \
            > /dev/null 2>&1
    done
    for ((r = 1; r <= rounds; r++)); do
        for file in "${files[@]}"; do
            for build in $(order "$r"); do
                echo "$r $build long_bus_$file.prj: $("$here/time_open.sh" "$out/bin/$build/tavrinol40" \
                    "$out/program/long_bus_$file.prj" "$cores")" >> "$out/program/results.txt"
            done
        done
    done
}

step() {
    for ((r = 1; r <= step_rounds; r++)); do
        for name in logic_topologies step_rate; do
            for build in $(order "$r"); do
                run_bench "$out/step/$build.$name.$r" "$core" "${bench[$build.$name]}" \
                    --benchmark_min_time="$min_time" --benchmark_filter=-BM_HiTimer
            done
        done
    done
}

callgrind() {
    for name in NotChain GateMesh BusyGateMesh CarryGateMesh Counters16 FlipFlopCounter Counter16 \
        FlipFlopCounter1; do
        for build in final base; do
            taskset -c "$core" valgrind --tool=callgrind --toggle-collect="*BM_$name(*" \
                --callgrind-out-file="$out/callgrind/$build.BM_$name.out" \
                "${bench[$build.logic_topologies]}" --benchmark_filter="BM_$name\$" \
                --benchmark_min_time=0.05 > "$out/callgrind/$build.BM_$name.txt" 2>&1 ||
                failed "$out/callgrind/$build.BM_$name.txt"
        done
    done
}

devices() {
    for name in idle_devices serial_receive modbus; do
        run_bench "$out/devices/$name" "$core" "$FINAL/bench_$name"
    done
    run_bench "$out/devices/step_cost" "$core" "$FINAL/bench_step_cost" "${cost_args[@]}"
    for ((r = 1; r <= rounds; r++)); do
        run_bench "$out/devices/hostile_peers.$r" "$peers" "$FINAL/bench_hostile_peers"
    done
}

# Each piece with its duration and the load average (1, 5, 15 minutes) before and after.
piece() {
    local start before
    start=$(date +%s) before=$(load)
    echo "$(date -u +%H:%M:%S) $1" >&2
    mkdir -p "$out/$1"
    "$1"
    note "piece $1" "$(($(date +%s) - start)) s, load $before before, $(load) after"
}

mkdir -p "$out/bin"
: > "$out/run.txt"
note final "$(commit_of "$FINAL") ($FINAL)"
note base "$(commit_of "$BASE") ($BASE)"
note rounds "$rounds"
note "step rounds" "$step_rounds"
note cores "$cores"
note "peer cores" "$peers"
note quick "$quick"
note machine "$(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1)"
note command "$command_line"
prepare
note started "$(date -u '+%d %b %Y %H:%M') UTC"
note "load at start" "$(load)"
for name in board program step callgrind devices; do
    piece "$name"
done
note ended "$(date -u '+%H:%M') UTC"
note "load at end" "$(load)"
summarise "$out"
