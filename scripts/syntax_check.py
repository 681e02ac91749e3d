#!/usr/bin/env python3
"""Runs compiles of a build's list (compile_commands.json) checked and not compiled to code.

Each compile runs as its command stands, with -fsyntax-only in place of the object it makes,
so that it stops where the build's own compile stops before making code (an error, a missing
include, a warning made an error). A precompiled header among them is made first, by its own
command, since the others read it.

  syntax_check.py <compile_commands.json> [--object REGEX] [--source REGEX] [--exclude REGEX]
                  [--include FOLDER] [--jobs N] [--what TEXT]

--object and --source pick the compiles whose object path or whose source (relative to the
folder this runs in) the regular expression finds; --exclude leaves out sources it finds;
--include adds a folder of headers to each check. Exits 1 naming each compile that failed.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("commands")
    parser.add_argument("--object", default="")
    parser.add_argument("--source", default="")
    parser.add_argument("--exclude")
    parser.add_argument("--include", action="append", default=[])
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--what", default="compiles")
    args = parser.parse_args()
    root = os.getcwd()

    picked = []
    for entry in json.load(open(args.commands)):
        command = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        made = command[command.index("-o") + 1] if "-o" in command else ""
        source = os.path.relpath(entry["file"], root)
        if (re.search(args.object, made) and re.search(args.source, source)
                and not (args.exclude and re.search(args.exclude, source))):
            picked.append((source, made, command, entry["directory"]))
    if not picked:
        sys.exit(f"syntax check: no compile of the list is picked ({args.commands})")

    def run(command, folder):
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    def checked(command):
        i = command.index("-o")
        kept = [a for a in command[:i] + command[i + 2:] if a != "-c"]
        return kept + ["-I" + folder for folder in args.include] + ["-fsyntax-only"]

    started = time.monotonic()
    failed = []
    for source, made, command, folder in picked:
        if made.endswith(".pch"):
            code, said = run(command, folder)
            if code:
                print(f"{source}:\n{said}", flush=True)
                sys.exit(f"syntax check: the precompiled header {made} could not be made")
    rest = [p for p in picked if not p[1].endswith(".pch")]
    print(f"syntax check: {len(rest)} {args.what}", flush=True)
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        runs = [pool.submit(run, checked(command), folder) for _, _, command, folder in rest]
        for (source, _, _, _), result in zip(rest, runs):
            code, said = result.result()
            if code:
                failed.append(source)
                print(f"{source}:\n{said}", flush=True)
    if failed:
        sys.exit("syntax check: these do not compile:\n  " + "\n  ".join(failed))
    print(f"syntax check: done in {time.monotonic() - started:.0f} s", flush=True)


if __name__ == "__main__":
    main()
