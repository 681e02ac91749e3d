#!/usr/bin/env python3
"""Refuses a symbol that a fuzz target's own objects define again beside the library.

The test build links its fuzz targets to the shared library, where a target's definition of a
symbol the library defines too stands in front of the library's own and links; scripts/fuzz.sh
links the same objects to a static archive of the library, where the two definitions stop the
link. So no strong definition (code, data, read-only data) of the targets' objects may be one
of the library's objects, as an archive of them holds it, hidden or not. Inline functions,
templates and other weak definitions are left alone: a link takes one of them.

  check_fuzz_link.py --library <the library's objects> <a target's object>...

A list of objects may come as one argument, separated by ";" (a generator expression's list).

Exits 1 naming each symbol and the object that defines it again, and when nm fails or
when it reads no definition at all.
"""

import subprocess
import sys

STRONG = set("TDBRGi")


def defined(arguments):
    """Each strong definition of the files nm reads, with the file that makes it."""
    done = subprocess.run(["nm", "-A", "--defined-only", "--format=posix"] + arguments,
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"fuzz link check: nm failed: {done.stderr.strip()}")
    symbols = {}
    for line in done.stdout.splitlines():
        owner, _, rest = line.rpartition(": ")
        fields = rest.split()
        if len(fields) >= 2 and fields[1] in STRONG:
            symbols.setdefault(fields[0], owner)
    return symbols


def objects(arguments):
    # A precompiled header is no object.
    return [o for arg in arguments for o in arg.split(";") if o.endswith(".o")]


def main():
    if len(sys.argv) < 4 or sys.argv[1] != "--library":
        sys.exit(__doc__)
    library_objects = objects([sys.argv[2]])
    target_objects = objects(sys.argv[3:])
    if not library_objects or not target_objects:
        sys.exit("fuzz link check: no object of the library or of the targets given")
    library = defined(["-g"] + library_objects)
    if not library:
        sys.exit("fuzz link check: the library's objects define nothing")
    targets = defined(["-g"] + target_objects)
    twice = sorted(f"  {name}: {owner}" for name, owner in targets.items() if name in library)
    if twice:
        print("fuzz link check: defined again beside the library (scripts/fuzz.sh's link stops):")
        print("\n".join(twice))
        sys.exit(1)
    print(f"fuzz link check: {len(target_objects)} objects define nothing that the library's "
          f"{len(library_objects)} define")


if __name__ == "__main__":
    main()
