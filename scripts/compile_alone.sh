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
stubs="$PWD/build/alone/moc-stubs"
mkdir -p "$stubs"
{ grep -rhoE '^#include "[^"/]+\.moc"' src tests tools plugins || true; } | sed -E 's/.*"(.*)"/\1/' \
  | while read -r name; do : >"$stubs/$name"; done
python3 scripts/syntax_check.py build/alone/compile_commands.json --source "${1:-.}" \
  --exclude '_autogen/|[.]c$' --include "$stubs" --what "sources compiled one by one" || {
  echo "compile_alone.sh: these sources do not compile on their own (above)" >&2
  exit 1
}
echo "compile_alone.sh: every source compiles on its own"
