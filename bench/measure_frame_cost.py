#!/usr/bin/env python3
"""The frame-cost table: the plain renderer beside bench_frame_cost, pinned to the same cores.

Per run: the plain renderer (../shared/bench/plain_renderer.cpp, PEER_VERSION=2, 120 frames),
then each given bench_frame_cost binary in turn, all under `taskset -c CORES`. Prints every
run's line and then, per subject, the median over runs with [min..max], in ms and as a multiple
of the same run's plain renderer; the load average before and after is printed too.

  bench/measure_frame_cost.py [--cores 0,1] [--runs 5] [--plain BIN] [--only SUBJECTS]
                              [--rounds 8] NAME=BENCH_BINARY [NAME=BENCH_BINARY ...]

Without a binary it measures build/default/bench/bench_frame_cost as "game". --plain defaults to a
build by ../shared/bench/build.sh into build/default/plain_renderer.
"""
import argparse, json, os, re, statistics, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
ap = argparse.ArgumentParser()
ap.add_argument("--cores", default="0,1")
ap.add_argument("--runs", type=int, default=5)
ap.add_argument("--plain", default=os.path.join(root, "build", "default", "plain_renderer"))
ap.add_argument("--only", default="level_q2_s100,level_q2_s50,level_q5,menu_redrawn_s100,night_q2_s100")
ap.add_argument("--rounds", default="8")
ap.add_argument("subjects", nargs="*")
a = ap.parse_args()

if not os.path.exists(a.plain):
    build = os.path.join(root, "..", "shared", "bench", "build.sh")
    for cand in (build, "/work/shared/bench/build.sh"):
        if os.path.exists(cand):
            subprocess.run([cand, a.plain], check=True)
            break
    else:
        sys.exit("no plain renderer: give --plain")

binaries = [s.split("=", 1) for s in a.subjects] or [["game", os.path.join(root, "build", "default", "bench", "bench_frame_cost")]]
env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", PEER_VERSION="2",
           SPOTON_BENCH_ONLY=a.only, SPOTON_BENCH_ROUNDS=a.rounds)


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def bench(binary):
    out = subprocess.run(["taskset", "-c", a.cores, binary], env=env, capture_output=True, text=True).stdout
    lines = [l for l in out.splitlines() if "BM_FrameCost" in l]
    if not lines:
        sys.exit(f"{binary}: no benchmark line in its output:\n{out}")
    d = {}
    for k, v, s in re.findall(r"(\w+)=([0-9.]+)(k|m)?", lines[-1]):
        if k.endswith("_ms") and not k.endswith("gpu_ms"):
            d[k[:-3]] = float(v) * (1000 if s == "k" else 0.001 if s == "m" else 1)
    return d


rows = []
print(f"cores {a.cores}, {a.runs} runs, load average {load()} at the start", flush=True)
for i in range(a.runs):
    p = subprocess.run(["taskset", "-c", a.cores, a.plain, "120"], env=env, capture_output=True, text=True)
    plain = json.loads(p.stdout.strip().splitlines()[-1])["peer_ms"]
    r = {"plain": plain}
    for name, b in binaries:
        r[name] = bench(b)
    rows.append(r)
    print(f"run {i + 1} (load {load()}): plain {plain:.2f}; " + "; ".join(
        name + " " + " ".join(f"{k}={v:.2f}" for k, v in r[name].items()) for name, _ in binaries), flush=True)


def cell(v):
    return f"{statistics.median(v):.2f} [{min(v):.2f}..{max(v):.2f}]" if v else "-"


pl = [r["plain"] for r in rows]
print(f"\nload average {load()} at the end")
print(f"plain renderer: {cell(pl)} ms\n")
hdr = "| subject | " + " | ".join(f"{n} ms | {n} × plain" for n, _ in binaries) + " |"
print(hdr)
print("|" + "---|" * (1 + 2 * len(binaries)))
for subj in rows[0][binaries[0][0]]:
    cells = []
    for name, _ in binaries:
        v = [r[name][subj] for r in rows if subj in r[name]]
        x = [r[name][subj] / r["plain"] for r in rows if subj in r[name]]
        cells += [cell(v), cell(x)]
    print(f"| {subj} | " + " | ".join(cells) + " |")
day, night = "level_q2_s100", "night_q2_s100"
for name, _ in binaries:
    q = [r[name][night] / r[name][day] for r in rows if day in r[name] and night in r[name]]
    if q:
        print(f"night / day ({name}, same process): {cell(q)}")
