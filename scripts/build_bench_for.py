#!/usr/bin/env python3
# Builds a benchmark source against another Release build (one configured with
# -DTAVRINOL_BENCH=ON): compiled with that build's compile command of the benchmark of the same
# name and linked with its link command, so that two commits are measured by the same source.
# Run in the other build's folder.
# Usage: build_bench_for.py NAME SOURCE PROGRAM   (NAME as in bench/NAME.cpp)
import json, re, shlex, subprocess, sys

name, source, program = sys.argv[1:]
command = next(shlex.split(e['command']) for e in json.load(open('compile_commands.json'))
               if e['file'].endswith(f'/bench/{name}.cpp'))
command[command.index('-o') + 1] = program + '.o'
command[command.index('-c') + 1] = source
subprocess.run(command, check=True)
block = re.search(rf'^build bench_{name}:.*?\n\n', open('build.ninja').read(), re.S | re.M).group(0)
var = lambda v: shlex.split(re.search(rf'^  {v} = (.*)$', block, re.M).group(1))
subprocess.run([command[0], *var('FLAGS'), *var('LINK_FLAGS'), program + '.o', '-o', program,
                *var('LINK_LIBRARIES')], check=True)
