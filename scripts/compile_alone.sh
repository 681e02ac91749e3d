#!/usr/bin/env bash
# Compiles every source file on its own: outside the unity batches and without the precompiled
# headers, each as its own translation unit. A source that compiles only beside the others of
# its batch (leaning on another file's include, using-declaration or helper) fails here.
# Usage: scripts/compile_alone.sh [regex]   compiles the sources whose path matches the regex
#                                           (all by default); build files in build/alone
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# Only the configuration: its list of compile commands is what is needed, nothing is built.
cmake -S . -B build/alone -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
  -DTAVRINOL_UNITY=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DTAVRINOL_BENCH=OFF >/dev/null
# Each source with its own command line, checked and not compiled to code. A source that
# includes the meta-object code of its own classes ("<name>.moc", written by the build) gets an
# empty one: that code only defines, so the check needs none of it.
python3 - "${1:-.}" <<'PY'
import concurrent.futures, json, os, re, shlex, subprocess, sys
pattern = re.compile(sys.argv[1])
root = os.getcwd()
stubs = os.path.join(root, "build/alone/moc-stubs")
os.makedirs(stubs, exist_ok=True)
entries = [e for e in json.load(open("build/alone/compile_commands.json"))
           if e["file"].endswith(".cpp") and "_autogen/" not in e["file"]
           and pattern.search(os.path.relpath(e["file"], root))]
if not entries:
    sys.exit(f"compile_alone.sh: no source matches '{sys.argv[1]}'")
for e in entries:
    for name in re.findall(r'^#include "([^"/]+\.moc)"', open(e["file"]).read(), re.M):
        open(os.path.join(stubs, name), "w").close()
print(f"compile_alone.sh: compiling {len(entries)} sources one by one", flush=True)
def check(e):
    args = shlex.split(e["command"]) + ["-fsyntax-only", "-I" + stubs]
    run = subprocess.run(args, cwd=e["directory"], capture_output=True, text=True)
    return os.path.relpath(e["file"], root), run.returncode, run.stderr
failed = []
with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    for name, code, err in pool.map(check, entries):
        if code:
            failed.append(name)
            print(f"{name}:\n{err}", flush=True)
if failed:
    sys.exit("compile_alone.sh: these sources do not compile on their own:\n  " + "\n  ".join(failed))
print("compile_alone.sh: every source compiles on its own")
PY
