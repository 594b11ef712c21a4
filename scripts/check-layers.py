#!/usr/bin/env python3
"""Fails when an include of src/ runs up the layers or files include each other in a circle.

Each folder may include its own files and those of the folders below it. The tools at the
top (check, run) stand side by side: neither includes the other.
"""
import pathlib
import re
import sys

LAYERS = ["base", "ini", "image", "installer", "call", "invoke", "stage", "front", ("check", "run")]
RANK = {}
for rank, layer in enumerate(LAYERS):
    for folder in layer if isinstance(layer, tuple) else (layer,):
        RANK[folder] = rank

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
problems, graph = [], {}
for path in sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp", ".S", ".c")):
    name = path.relative_to(src).as_posix()
    folder = name.split("/")[0]
    if folder not in RANK:
        problems.append(f"{name}: folder {folder}/ has no place in the layers")
        continue
    graph[name] = []
    for target in include.findall(path.read_text(errors="replace")):
        # The tools include their own headers without the folder.
        resolved = target if "/" in target else f"{folder}/{target}"
        graph[name].append(resolved)
        to = resolved.split("/")[0]
        if to not in RANK:
            problems.append(f"{name}: includes {target}, from no folder of the layers")
        elif to != folder and RANK[to] >= RANK[folder]:
            problems.append(f"{name}: includes {target}, which lies in {to}/, not below {folder}/")

# A circle of includes, found by a depth-first walk that keeps the path it is on.
state = {}
def walk(node, path):
    state[node] = "open"
    for nxt in graph.get(node, ()):
        if state.get(nxt) == "open":
            problems.append("includes in a circle: " + " -> ".join(path[path.index(nxt):] + [nxt]))
        elif nxt not in state:
            walk(nxt, path + [nxt])
    state[node] = "done"
for node in graph:
    if node not in state:
        walk(node, [node])

for problem in problems:
    print(problem, file=sys.stderr)
print(f"layers: {len(graph)} files, {sum(map(len, graph.values()))} includes, {len(problems)} problems")
sys.exit(1 if problems else 0)
