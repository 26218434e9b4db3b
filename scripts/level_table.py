#!/usr/bin/env python3
# Prints the level table (markdown) from the solver test's measured figures and the level file:
# task, difficulty, whether it needs reversing, the forward-only result, the solver's time, a
# careful driver's time and the time-challenge limit, for the car / bus / truck.
#   scripts/level_table.py            # prints the table
#   scripts/level_table.py --readme   # writes it into README.md between its markers
import json, os, sys
HERE = os.path.dirname(os.path.abspath(__file__))
levels = json.load(open(os.path.join(HERE, '..', 'assets', 'levels.json')))["levels"]
fig = {}
for line in open(os.path.join(HERE, 'level_figures.jsonl')):
    if line.strip():
        r = json.loads(line)
        fig[(r["title"], r["vehicle"])] = r
V = ("car", "bus", "truck")
rows = ["| # | task | kind | difficulty | needs reverse | forward-only | solver (s) | careful (s) | limit (s) |",
        "|---|---|---|---|---|---|---|---|---|"]
for e in levels:
    f = [fig.get((e["title"], v)) for v in V]
    if not all(f):
        continue
    fwd = {r["forward"] for r in f}
    fwd = fwd.pop() if len(fwd) == 1 else " / ".join(r["forward"] for r in f)
    lim = [e["timeLimitSeconds"], e["timeLimitsByVehicle"]["bus"], e["timeLimitsByVehicle"]["truck"]]
    rows.append("| %d | %s | %s | %.1f | %s | %s | %s | %s | %s |" % (
        e["index"], e["title"], e["bay"]["kind"] + (" + hill start" if "hill" in e else "") + (" on an upper deck" if "deck" in e else ""), e["difficulty"], "yes" if f[0]["mustReverse"] else "no",
        "no plan" if fwd == "none" else fwd,
        " / ".join("%.0f" % r["solver"] for r in f), " / ".join("%.0f" % r["careful"] for r in f),
        " / ".join(str(x) for x in lim)))
table = "\n".join(rows)
if "--readme" in sys.argv:
    path = os.path.join(HERE, '..', 'README.md')
    text = open(path).read()
    a, b = "<!-- level table -->", "<!-- /level table -->"
    head, rest = text.split(a)
    _, tail = rest.split(b)
    open(path, 'w').write(head + a + "\n" + table + "\n" + b + tail)
else:
    print(table)
