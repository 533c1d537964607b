#!/usr/bin/env python3
"""Counts include cycles between the folders of each layer.

For every layer (platform, foundation, viewengine, content, webbridge, app) the folders
directly under it are the nodes of a graph and an include of one folder's header by
another folder's code (tests/ folders left out: they exercise the whole layer) is an
edge. The strongly connected components with more than one folder are the cycles.
For each cycle the report names its folders and the includes that run back up: with
the layer's stage order from scripts/check-layers.sh, the includes of a later stage;
without one, the includes against an order of the cycle's folders chosen to have few.

Usage: count-folder-cycles.py [--root DIR] [--layer NAME]... [--expect-zero] [--verbose]
  --expect-zero   exit 1 when a layer asked for has a cycle
  --verbose       list every include that runs back up
  --self-test     check the counting on a small planted tree
"""

import argparse
import os
import re
import sys
import tempfile

LAYERS = ["platform", "foundation", "viewengine", "content", "webbridge", "app"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*["<]([^">]+)[">]')
STAGE_LINE = re.compile(r'^\s*"([A-Za-z_/]+)=([^"]*)"\s*$')


def read_stages(root):
    """The stage order of each staged area in check-layers.sh: area -> {folder: rank}."""
    path = os.path.join(root, "scripts", "check-layers.sh")
    stages = {}
    if not os.path.isfile(path):
        return stages
    inside = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("stages=("):
                inside = True
                continue
            if inside and line.startswith(")"):
                break
            match = STAGE_LINE.match(line) if inside else None
            if match:
                ranks = {}
                for rank, group in enumerate(match.group(2).split()):
                    for folder in group.split(","):
                        ranks[folder] = rank
                stages[match.group(1)] = ranks
    return stages


def folder_includes(root, layer):
    """(folders, edges): edges maps (from, to) to the include lines [(file, line, header)]."""
    base = os.path.join(root, layer)
    folders = sorted(
        name for name in os.listdir(base) if os.path.isdir(os.path.join(base, name))
    ) if os.path.isdir(base) else []
    edges = {}
    for folder in folders:
        for directory, subdirs, files in os.walk(os.path.join(base, folder)):
            subdirs[:] = sorted(d for d in subdirs if d != "tests")
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        parts = match.group(1).split("/")
                        if len(parts) < 3 or parts[0] != layer or parts[1] == folder:
                            continue
                        if parts[1] not in folders:
                            continue
                        edges.setdefault((folder, parts[1]), []).append(
                            (relative, number, match.group(1)))
    return folders, edges


def strongly_connected(folders, edges):
    """Tarjan's components, each a sorted list of folders."""
    successors = {folder: [] for folder in folders}
    for (a, b) in edges:
        successors[a].append(b)
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        # Iterative, so a long chain of folders does not reach Python's recursion limit.
        work = [(node, iter(sorted(successors[node])))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(successors[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[current] = min(low[current], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == current:
                        break
                components.append(sorted(component))

    for folder in folders:
        if folder not in index:
            visit(folder)
    return components


def greedy_order(members, edges):
    """An order of a cycle's folders with few includes against it (Eades' heuristic,
    weighted by include lines): sinks go last, sources first, else the folder whose
    outgoing includes most outweigh its incoming ones goes first."""
    remaining = set(members)
    weight = {(a, b): len(lines) for (a, b), lines in edges.items()
              if a in remaining and b in remaining}
    front, back = [], []

    def degree(node, outgoing):
        if outgoing:
            return sum(w for (a, b), w in weight.items() if a == node and b in remaining)
        return sum(w for (a, b), w in weight.items() if b == node and a in remaining)

    while remaining:
        changed = True
        while changed:
            changed = False
            for node in sorted(remaining):
                if degree(node, True) == 0:
                    back.insert(0, node)
                    remaining.discard(node)
                    changed = True
            for node in sorted(remaining):
                if degree(node, False) == 0:
                    front.append(node)
                    remaining.discard(node)
                    changed = True
        if remaining:
            node = max(sorted(remaining), key=lambda n: degree(n, True) - degree(n, False))
            front.append(node)
            remaining.discard(node)
    # "a includes b" puts b below a: the order lowest first is the reverse.
    order = front + back
    return list(reversed(order))


def measure(root, layer, stages):
    folders, edges = folder_includes(root, layer)
    cycles = [c for c in strongly_connected(folders, edges) if len(c) > 1]
    ranks = stages.get(layer)
    back = []
    for cycle in cycles:
        members = set(cycle)
        if ranks and all(m in ranks for m in cycle):
            rank = ranks
        else:
            order = greedy_order(cycle, edges)
            rank = {folder: i for i, folder in enumerate(order)}
        for (a, b), lines in sorted(edges.items()):
            if a in members and b in members and rank[b] > rank[a]:
                back.extend((a, b, line) for line in lines)
    return folders, cycles, back


def report(root, layers, verbose, out):
    stages = read_stages(root)
    results = {}
    for layer in layers:
        folders, cycles, back = measure(root, layer, stages)
        results[layer] = cycles
        in_cycles = sum(len(c) for c in cycles)
        out.write(f"{layer}: {len(folders)} folders, {len(cycles)} cycle(s), "
                  f"{in_cycles} folder(s) in cycles, {len(back)} include(s) back up\n")
        for cycle in cycles:
            out.write(f"  cycle of {len(cycle)}: {' '.join(cycle)}\n")
        pairs = {}
        for a, b, line in back:
            pairs.setdefault((a, b), []).append(line)
        for (a, b), lines in sorted(pairs.items()):
            out.write(f"  back up: {a} -> {b} ({len(lines)})\n")
            if verbose:
                for path, number, header in lines:
                    out.write(f"    {path}:{number}: {header}\n")
    return results


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def plant(path, *includes):
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                for header in includes:
                    f.write(f'#include "{header}"\n')
        # content: a < b < c, with c -> a fine and a -> c running back up (one cycle of three).
        plant("content/a/A.h", "content/c/C.h")
        plant("content/b/B.h", "content/a/A.h")
        plant("content/c/C.h", "content/b/B.h", "content/a/A.h")
        plant("content/c/tests/CTests.cpp", "content/d/D.h")
        plant("content/d/D.h", "content/a/A.h")
        # A sub-folder belongs to its top folder; tests/ are free.
        plant("content/d/detail/X.h", "content/c/C.h")
        plant("app/x/X.h", "app/y/Y.h")
        plant("app/y/Y.h")
        os.makedirs(os.path.join(root, "scripts"))
        with open(os.path.join(root, "scripts", "check-layers.sh"), "w", encoding="utf-8") as f:
            f.write('stages=(\n  "content=a b c d"\n)\n')
        from io import StringIO
        out = StringIO()
        results = report(root, ["content", "app"], True, out)
        text = out.getvalue()
        expected = [
            "content: 4 folders, 1 cycle(s), 3 folder(s) in cycles, 1 include(s) back up",
            "  cycle of 3: a b c",
            "  back up: a -> c (1)",
            "    content/a/A.h:1: content/c/C.h",
            "app: 2 folders, 0 cycle(s), 0 folder(s) in cycles, 0 include(s) back up",
        ]
        if text.splitlines() != expected or len(results["content"]) != 1 or results["app"]:
            sys.stdout.write("self-test failed; got:\n" + text)
            return 1
    sys.stdout.write("self-test passed\n")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--layer", action="append", choices=LAYERS)
    parser.add_argument("--expect-zero", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    layers = args.layer or LAYERS
    results = report(os.path.abspath(args.root), layers, args.verbose, sys.stdout)
    if args.expect_zero and any(results[layer] for layer in layers):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
