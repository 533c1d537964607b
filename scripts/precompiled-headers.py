#!/usr/bin/env python3
"""Suggests the precompiled-header lists of cmake/precompiled/ from a build's dependencies.

For a layer's library and for its test programs, the headers that at least a given share of
their units include (the project's headers, the standard library's, Boost.JSON's and
GoogleTest's), cut down to those no other listed header already includes, in the order the
compiler should read them.

Usage: scripts/precompiled-headers.py <build folder> [--share 0.4] [--write] [<layer>...]
The build folder must be built, and made with -DVITRANE_PRECOMPILED_HEADERS=OFF: with
precompiled headers every unit depends on every header of its list, and a header no unit
needs any more would stay listed. --write replaces the lists in cmake/precompiled/; without
it, they are printed.
"""
import argparse
import collections
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYERS = ["foundation", "viewengine", "content", "app"]
# Headers of other libraries worth precompiling: large, stable and included by many units.
THIRD_PARTY = {"boost/json/value.hpp", "boost/json/monotonic_resource.hpp", "gtest/gtest.h", "gmock/gmock.h"}
# The C library's headers come with the standard headers that use them.
C_LIBRARY = {"cassert", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "climits", "clocale", "cmath",
             "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime",
             "cuchar", "cwchar", "cwctype"}


def dependencies(build):
    """Object file -> the files it was compiled from, as ninja recorded them."""
    text = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                          check=True).stdout
    objects, current = {}, None
    for line in text.splitlines():
        if line and not line.startswith(" "):
            current = line.split(":")[0]
            objects[current] = []
        elif line.strip() and current:
            path = line.strip()
            if not os.path.isabs(path):
                path = os.path.normpath(os.path.join(build, path))
            objects[current].append(path)
    return objects


def include_name(path):
    """How a unit includes the file (<...>), or None when it is not a candidate."""
    if path.startswith(ROOT + "/"):
        relative = path[len(ROOT) + 1:]
        if relative.startswith("build") or not relative.endswith(".h") or "/detail/" in relative:
            return None
        return relative
    match = re.search(r"/include/c\+\+/\d+/([a-z_]+)$", path)
    if match:
        return None if match.group(1) in C_LIBRARY else match.group(1)
    for name in THIRD_PARTY:
        if path.endswith("/include/" + name):
            return name
    return None


def roots(names, flags, build):
    """The names that no name before them includes: the compiler's -H tree, first level."""
    source = "".join("#include <%s>\n" % name for name in names)
    run = subprocess.run(flags + ["-fsyntax-only", "-H", "-x", "c++", "-"], input=source,
                         capture_output=True, text=True, cwd=build)
    if run.returncode:
        sys.exit(run.stderr[-3000:])
    found = []
    for line in run.stderr.splitlines():
        match = re.match(r"^\. (\S+)$", line)
        if match:
            path = os.path.normpath(os.path.join(build, match.group(1)))
            name = include_name(path)
            if name and name in names:
                found.append(name)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--share", type=float, default=0.4)
    parser.add_argument("--write", action="store_true")
    parser.add_argument("layers", nargs="*", default=LAYERS)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    commands = {}
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        words = shlex.split(entry["command"])
        commands[os.path.normpath(os.path.join(entry["directory"], words[words.index("-o") + 1]))] = words
    groups = collections.defaultdict(list)
    for obj, files in dependencies(build).items():
        match = re.match(r"(\w+)/CMakeFiles/(\w+)\.dir/", obj)
        if not match or not obj.endswith(".o") or match.group(1) not in args.layers:
            continue
        layer, target = match.groups()
        if target == layer:
            groups[layer].append((obj, files))
        elif target.endswith("_tests"):
            groups[layer + "_tests"].append((obj, files))
    for name in sorted(groups):
        units = groups[name]
        if any("cmake_pch" in f for _, files in units for f in files):
            sys.exit("%s was built with precompiled headers; configure with -DVITRANE_PRECOMPILED_HEADERS=OFF" % build)
        counts = collections.Counter()
        for _, files in units:
            counts.update({n for n in map(include_name, files) if n})
        # Least used first: a header that includes others comes before them, so the tree's
        # first level holds only the headers nothing else on the list includes.
        names = [n for n, c in sorted(counts.items(), key=lambda t: (t[1], t[0])) if c >= args.share * len(units)]
        obj = units[0][0]
        flags = [w for w in commands[os.path.normpath(os.path.join(build, obj))] if w != "-Winvalid-pch"]
        flags = flags[:flags.index("-o")]
        listed = roots(names, flags, build)
        text = ("# Precompiled for %s (scripts/precompiled-headers.py, headers in at least %d%% of %d units).\n"
                % (name.replace("_tests", "'s tests"), round(args.share * 100), len(units)))
        text += "".join("<%s>\n" % n for n in listed)
        if args.write:
            with open(os.path.join(ROOT, "cmake", "precompiled", name + ".txt"), "w") as out:
                out.write(text)
        else:
            print(text)


if __name__ == "__main__":
    main()
