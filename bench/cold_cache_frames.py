#!/usr/bin/env python3
"""Frame times with a cold driver shader cache, every look and vehicle.

A fresh game process per look (MESA_SHADER_CACHE_DISABLE=true, so the driver compiles every
shader and state anew), each vehicle in turn on a level of that look: the frame the level comes
in and the level's first frame (where the renderer builds and tries everything the level may
use) are reported apart; every frame after them is timed, through the intro flight, the engine
and belt, and a drive forwards, back and forwards. Prints per look and vehicle the median, p99
and max (the game's own `stats` command), how many frames took over 50 ms, and the hitches
(index:ms, client side): frames over 50 ms and over twice the run's median.

  bench/cold_cache_frames.py [CORES] [LOOKS] [VEHICLES]     e.g. 0,1  1,3  0,1,2
  env SPOTON (the game binary, default build/default/spoton), QUALITY (default 2)
"""
import json, os, subprocess, sys, tempfile, time
here = os.path.dirname(os.path.abspath(__file__))
binary = os.environ.get("SPOTON", os.path.join(os.path.dirname(here), "build", "default", "spoton"))
cores = sys.argv[1] if len(sys.argv) > 1 else "0,1"
scenes = [int(s) for s in (sys.argv[2] if len(sys.argv) > 2 else "1,2,3,4,5,6").split(",")]
vehicles = [int(v) for v in (sys.argv[3] if len(sys.argv) > 3 else "0,1,2").split(",")]
quality = int(os.environ.get("QUALITY", "2"))
LOOK = {1: "day", 2: "snow", 3: "night", 4: "evening", 5: "park", 6: "desert"}
class Game:
    def __init__(self, data):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", MESA_SHADER_CACHE_DISABLE="true")
        self.p = subprocess.Popen(["taskset", "-c", cores, binary, "--automation", "--data-dir", data, "--seed", "7"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True, bufsize=1)
    def cmd(self, **kw):
        self.p.stdin.write(json.dumps(kw) + "\n"); self.p.stdin.flush()
        a = json.loads(self.p.stdout.readline())
        if not a.get("ok"): raise RuntimeError(json.dumps(kw) + ": " + a.get("error", ""))
        return a
    def step(self, n=1, dt=1/60):
        return self.cmd(cmd="step", frames=n, dt=dt)
worst = []
for scene in scenes:
    with tempfile.TemporaryDirectory() as data:
        g = Game(data)
        g.step(3)
        g.cmd(cmd="prefs_set", key="Quality", type="int", value=quality)
        g.cmd(cmd="prefs_set", key="BusBuy", type="int", value=1)
        g.cmd(cmd="prefs_set", key="TruckBuy", type="int", value=1)
        g.cmd(cmd="load_scene", index=0); g.step(3)
        for v in vehicles:
            g.cmd(cmd="prefs_set", key="CarID", type="int", value=v)
            g.cmd(cmd="prefs_set", key="Mode", type="int", value=1)
            g.cmd(cmd="prefs_set", key="LevelID", type="int", value=(scene - 1) // 2 * 10 + 4)
            g.cmd(cmd="load_scene", index=scene)
            g.step(1)  # the load takes effect at the end of this frame
            t0 = time.monotonic(); g.step(1); load = (time.monotonic() - t0) * 1000  # the frame the scene comes in
            t0 = time.monotonic(); g.step(1); first = (time.monotonic() - t0) * 1000  # the loading frame
            t0 = time.monotonic(); g.step(1); first = max(first, (time.monotonic() - t0) * 1000)  # the level's first frame
            g.cmd(cmd="stats", clear=True)
            times = []
            def run(n):
                for _ in range(n):
                    t = time.monotonic(); g.step(1); times.append((time.monotonic() - t) * 1000)
            run(150)  # the intro flight
            for h in ("startEngineButton", "SeatBeltButton"):
                g.cmd(cmd="send", target={"component": "LevelManager"}, method=h); run(20)
            g.cmd(cmd="drive", throttle=0.7, brake=0, steer=0.3, handbrake=False); run(120)
            g.cmd(cmd="drive", throttle=0.0, brake=1, steer=-0.3, handbrake=False, reverse=True); run(30)
            g.cmd(cmd="drive", throttle=0.7, brake=0, steer=-0.3, handbrake=False); run(90)
            s = g.cmd(cmd="stats")
            over = [f"{i}:{t:.0f}" for i, t in enumerate(times) if t > 50]
            # A hitch stands out from the frames round it: over 50 ms and over twice the median
            # (on a machine busy with other work the steady frame itself may pass 50 ms).
            med = sorted(times)[len(times) // 2]
            spikes = [f"{i}:{t:.0f}" for i, t in enumerate(times) if t > 50 and t > 2 * med]
            print(f"{LOOK[scene]:7} v{v} q{quality}: load {load:.0f} first {first:.0f} ms; then {s['frames']} frames "
                  f"median {s['median_ms']:.1f} p99 {s['p99_ms']:.1f} max {s['max_ms']:.1f} ms; {len(over)} over 50 ms; "
                  f"{len(spikes)} hitches (over 50 ms and twice the median): {spikes[:12]}{' ...' if len(spikes) > 12 else ''}",
                  flush=True)
            worst.append(s["max_ms"])
            g.cmd(cmd="load_scene", index=0); g.step(3)
        g.cmd(cmd="quit")
print("worst frame after a first frame:", f"{max(worst):.1f} ms")
