#!/usr/bin/env python3
# Writes the thirty level layouts of assets/levels.json (keeps the file's roads, crash zones and
# free-driving points). Positions of starts and features are in the bay's frame, in vehicle lengths.
import json, math
import os
HERE = os.path.dirname(os.path.abspath(__file__))
FILE = os.path.join(HERE, '..', 'assets', 'levels.json')
old = json.load(open(FILE))
R = lambda x: round(x, 3)

def kerb(a, b): return {"kind": "kerb", "from": [R(a[0]), R(a[1])], "to": [R(b[0]), R(b[1])]}
def wall(a, b): return {"kind": "wall", "from": [R(a[0]), R(a[1])], "to": [R(b[0]), R(b[1])]}
def cones(a, b, n): return {"kind": "cone", "from": [R(a[0]), R(a[1])], "to": [R(b[0]), R(b[1])], "count": n}
def cone(p): return {"kind": "cone", "position": [R(p[0]), R(p[1])]}
def bollard(p): return {"kind": "bollard", "position": [R(p[0]), R(p[1])]}
def car(p, yaw=0): return {"kind": "parked_car", "position": [R(p[0]), R(p[1])], "yaw": yaw}

def polyline_kerbs(pts):
    return [kerb(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]

levels = []
def L(title, hint, kind, pos, yaw, margin, start, syaw, time, features=(), **bay):
    b = {"kind": kind, "position": list(pos), "yaw": yaw, "margin": list(margin)}
    rev = bay.pop("needsReverse", None)
    traffic = bay.pop("traffic", None)
    hill = bay.pop("hill", None)
    deck = bay.pop("deck", None)
    b.update(bay)
    e = {"index": len(levels), "title": title, "hint": hint, "bay": b,
         "start": {"position": [R(start[0]), R(start[1])], "yaw": syaw},
         "timeLimitSeconds": time}
    if rev is not None: e["needsReverse"] = rev
    if features: e["features"] = list(features)
    if traffic: e["traffic"] = traffic
    if hill: e["hill"] = hill
    if deck: e["deck"] = deck
    levels.append(e)

# ---------------- learning 0..9 ----------------
L("前进入位", "对正车位，停进两车之间", "perpendicular", (0, 45), 0, (1.6, 1.6), (-0.75, -3.8), 0, 40,
  [cones((-1.5, -3.4), (-1.5, -1.6), 3), cones((0.75, -3.4), (0.75, -1.6), 3)])
L("右转入位", "向前开，右转进入车位", "perpendicular", (10, 50), 90, (1.5, 1.5), (3.2, -1.8), -90, 45,
  [cones((4.4, -2.6), (1.4, -2.6), 4)])
L("左转入位", "向前开，左转停进两车之间", "perpendicular", (-10, 55), -90, (1.4, 1.4), (-3.2, -1.8), 90, 45,
  [cones((-4.4, -2.6), (-1.4, -2.6), 4)])
L("绕桩入位", "绕过路锥，右转停进车位", "perpendicular", (12, 58), 90, (1.6, 1.6), (5.0, -1.8), -90, 55,
  [cone((3.6, -1.65)), cone((2.8, -1.95))])
L("车库入库", "向前开，右转对正车库，停进两墙之间", "garage", (6, 50), 0, (1.0, 1.0), (3.0, -2.3), -90, 45, [], neighbours=False)
L("斜向车位45°", "沿车道前行，左转45°进入斜位", "angled", (8, 52), 45, (1.2, 1.2), (-1.8, -3.15), 45, 45, angle=45)
L("公交港湾", "靠右倒车进入港湾式停靠站", "bus_stop", (6, 50), 0, (1.3, 1.8), (-0.35, -4.6), 0, 45, side="left", neighbours=False, lane=3.0)
L("斜向车位60°", "沿车道前行，左转60°进入斜位", "angled", (6, 52), 30, (1.3, 1.3), (-2.53, -2.62), 60, 45, angle=60)

# right-angle turn in a narrow lane: leg 1 runs along -u towards the corner, leg 2 along +v to the bay
w, vc = 1.1, -2.0
ang = [
    kerb((-w / 2, 0.65), (-w / 2, vc - w / 2)),          # leg 2, outer side
    kerb((-w / 2, vc - w / 2), (w / 2 + 3.0, vc - w / 2)),  # leg 1, outer side
    kerb((w / 2, 0.65), (w / 2, vc + w / 2)),            # leg 2, inner side
    kerb((w / 2, vc + w / 2), (w / 2 + 3.0, vc + w / 2)),   # leg 1, inner side
]
L("直角转弯", "沿窄道直角右转，停进尽头车位", "perpendicular", (10, 50), 90, (1.2, 1.2), (w / 2 + 2.3, vc), -90, 50, ang,
  neighbours=False)

# S-bend between kerbs, then a bay straight ahead
def s_bend(Rc, wd, v0, shift):
    # centre line: straight from v0-1.6 to v0, right arc of 60 deg, left arc of 60 deg, straight to the bay
    pts = []
    n = 8
    cl = []
    c1 = (Rc, v0)
    for i in range(n + 1):
        t = math.radians(60 * i / n)
        cl.append((c1[0] - Rc * math.cos(t), c1[1] + Rc * math.sin(t), t))
    c2 = (0.0 + Rc * 0.0, v0 + 2 * Rc * math.sin(math.radians(60)))
    c2 = (cl[-1][0] - Rc * 0.5, cl[-1][1] + Rc * math.sin(math.radians(60)))
    for i in range(1, n + 1):
        t = math.radians(60 - 60 * i / n)
        cl.append((c2[0] + Rc * math.cos(t), c2[1] - Rc * math.sin(t), t))
    return cl
Rc, wd = 1.5, 0.95
cl = s_bend(Rc, wd, 0, 0)
# the centre line ends at (1.5, 2.598) heading +v; move it so it ends 0.7 before the bay centre
dx, dy = -cl[-1][0], -0.7 - cl[-1][1]
left, right = [], []
for (x, y, t) in cl:
    pass
def offset_curve(side):
    out = []
    for i, (x, y, t) in enumerate(cl):
        # heading: first arc turns right by t, second arc heading back
        if i <= 8: h = t
        else: h = t
        hx, hy = math.sin(h), math.cos(h)
        # right normal (hy, -hx)
        out.append((x + dx + side * hy * wd / 2, y + dy - side * hx * wd / 2))
    return out
rightk = offset_curve(1); leftk = offset_curve(-1)
sb = polyline_kerbs(leftk) + polyline_kerbs(rightk)
sb += [kerb((leftk[0][0], leftk[0][1] - 1.6), leftk[0]), kerb((rightk[0][0], rightk[0][1] - 1.6), rightk[0])]
sb += [kerb(leftk[-1], (leftk[-1][0], 0.6)), kerb(rightk[-1], (rightk[-1][0], 0.6))]
start_s = (cl[0][0] + dx, cl[0][1] + dy - 1.0)
L("曲线行驶", "沿S形弯道行驶，不碰路沿，停进车位", "perpendicular", (-4, 62), 0, (1.0, 1.0), start_s, 0, 55, sb, neighbours=False)

# ---------------- reversing 10..19 ----------------
L("倒车入库（左）", "开过车位后停车，向左后方倒车入库", "reverse_bay", (0, 55), 180, (1.2, 1.2), (2.6, 1.7), -90, 60, lane=2.2)
L("倒车入库（右）", "开过车位后停车，向右后方倒车入库", "reverse_bay", (0, 55), 180, (1.1, 1.1), (-2.6, 1.6), 90, 60, lane=2.0)
L("装卸平台", "倒车靠上装卸平台", "loading_dock", (5, 60), 180, (1.0, 1.0), (2.6, 1.6), -90, 60, lane=2.2)
L("侧方停车", "从前车旁倒车，停进路边两车之间", "parallel", (6, 55), 0, (0.9, 1.0), (-1.1, -3.2), 0, 60, side="left")
L("倒车入位", "开过车位，倒车停进两车之间", "perpendicular", (-4, 52), 180, (1.0, 1.2), (2.6, 1.9), -90, 60, entry="reverse")
L("倒车入车库", "倒车进入车库，车头朝外", "garage", (6, 58), 180, (1.0, 1.0), (-2.4, 2.0), 90, 60, entry="reverse", neighbours=False)
L("侧方停车（窄位）", "车位更短：一次倒进路边车位", "parallel", (-6, 50), 0, (1.1, 1.2), (-1.1, -3.2), 0, 60, side="left")
L("倒车靠台", "沿车道开过平台，倒车靠台", "loading_dock", (-10, 52), 90, (0.9, 0.9), (2.6, 1.5), -90, 60, lane=1.8)
dead = [kerb((-0.9, -0.7), (-0.9, -4.6)), kerb((0.9, -0.7), (0.9, -4.6)), wall((-0.9, -4.6), (0.9, -4.6))]
L("死胡同掉头", "在死胡同里三点掉头，再开进车位", "perpendicular", (0, 30), 180, (1.0, 1.0), (0, -3.4), 180, 70, dead, entry="forward", needsReverse=True)
outbay = [car((-0.62, -2.8)), car((0.62, -2.8)), kerb((-1.2, -3.45), (1.2, -3.45))]
L("倒车出库", "先倒车出库，再向前停进对面车位", "perpendicular", (0, 62), 0, (1.0, 1.0), (0, -2.8), 180, 60, outbay, entry="forward", needsReverse=True)

# ---------------- expert 20..29 ----------------
L("倒车入库（考试·左）", "考试尺寸：开过库位，向左后倒车入库", "reverse_bay", (4, 58), 180, (0.6, 0.7), (2.6, 1.35), -90, 75, lane=1.5)
# The driving test's hill start on the way to the lot: stop with the front bumper on the line
# painted across the way up, stand, move off without rolling back; over the top, back into the bay.
L("坡道定点停车", "车头停在坡道停车线处，起步不溜车，再倒车入位", "perpendicular", (-12, 50), 90, (0.6, 0.7), (7.7, 1.9), -90, 90,
  entry="reverse", hill={"foot": [6.6, 1.9], "yaw": -90, "margin": 1.6, "slope": 6, "up": 1.6, "top": 0.4, "down": 1.3, "line": 1.3})
L("窄道靠台", "窄车道里倒车靠上装卸平台", "loading_dock", (-6, 62), 180, (0.6, 0.7), (-2.6, 1.4), 90, 75, lane=1.5)
L("侧方停车（考试）", "考试尺寸：倒车停进路边车位", "parallel", (6, 52), 0, (0.8, 0.0), (-1.15, -2.6), 0, 75, side="left")
L("窄车库倒车", "倒车进入窄车库，车头朝外", "garage", (10, 50), -90, (0.6, 0.7), (-2.6, 1.5), 90, 75, entry="reverse", neighbours=False)
# A busy lot: a car drives round the aisle's island and stops for the player, who backs in between
# two parked cars while it passes.
island = [car((u, 3.7), 90) for u in (-2.4, -0.8, 0.8, 2.4)]
loop = [(-4.6, 2.75), (4.6, 2.75), (4.6, 4.65), (-4.6, 4.65)]
L("繁忙停车场", "有车来往：让行，再倒车停进两车之间", "perpendicular", (-2, 56), 180, (0.6, 0.7), (2.6, 1.9), -90, 75, island,
  entry="reverse", traffic=[{"loop": [[R(a), R(b)] for a, b in loop], "speedKmh": 7, "start": 0.3}])
# A multi-storey car park: up the ramp onto the upper deck, walled round, and back into a bay
# between two parked cars there.
L("立体停车场", "开上坡道到二层，倒车停进两车之间", "perpendicular", (12, 60), 90, (0.6, 0.7), (6.6, 1.9), -90, 75,
  entry="reverse", deck={"from": [-3.2, -1.0], "to": [3.0, 3.2], "foot": [4.6, 1.9], "yaw": -90, "margin": 1.6, "slope": 6, "up": 1.6})
L("港湾停靠（窄）", "绕过路边停车，倒车进入窄港湾", "bus_stop", (8, 56), 0, (0.6, 1.2), (-0.6, -5.2), 0, 60, [car((-0.55, -3.4))],
  side="left", neighbours=False)
L("立柱车库", "绕过立柱，倒车进入窄车库", "garage", (4, 60), 180, (0.6, 0.8), (-2.4, 2.6), 135, 80,
  [bollard((-1.2, 1.4)), bollard((1.2, 1.4)), bollard((0.0, 3.2))], entry="reverse", neighbours=False)
yard = [kerb((1.15, 2.6), (1.15, 6.4)), kerb((2.85, 2.6), (2.85, 6.4))]
L("终极挑战", "死胡同里掉头，再倒车靠上平台", "loading_dock", (0, 40), 180, (0.7, 0.8), (2.0, 4.6), 180, 90, yard, lane=3.2)

# Difficulty and time limits come from the level solver's plans, measured by the solver test:
#   rm scripts/level_figures.jsonl; SPOTON_LEVEL_FIGURES=scripts/level_figures.jsonl \
#     build/default/tests/test_autodrive --gtest_filter='EveryLevel/SolveLevel*'; scripts/make_levels.py
# (rows by title, so they survive a change of order). The limit is what a careful driver takes on
# the solver's path (8 km/h forwards, 5 km/h backwards, 1.5 s at each change of direction, the
# hold, giving way to traffic), times 1.3, rounded up to 5 s; the par time is that careful time,
# rounded up to a whole second. The difficulty is the mean of the three vehicles' figures.
FIGURES = os.path.join(HERE, 'level_figures.jsonl')
fig = {}
if os.path.exists(FIGURES):
    for line in open(FIGURES):
        if line.strip():
            r = json.loads(line)
            fig[(r["title"], r["vehicle"])] = r
def difficulty(e):
    rows = [fig.get((e["title"], v)) for v in ("car", "bus", "truck")]
    return round(sum(r["difficulty"] for r in rows) / 3, 1) if all(rows) else None

# The career: forward tasks, then reversing, then the exam-size and new tasks, each band in the
# order of its measured difficulty; the final challenge closes the career.
BANDS = [
    ["前进入位", "右转入位", "左转入位", "绕桩入位", "车库入库", "斜向车位45°", "公交港湾", "斜向车位60°", "直角转弯", "曲线行驶"],
    ["倒车入库（左）", "倒车入库（右）", "装卸平台", "侧方停车", "倒车入位", "倒车入车库", "侧方停车（窄位）", "倒车靠台", "倒车出库", "窄道靠台"],
    ["倒车入库（考试·左）", "坡道定点停车", "死胡同掉头", "侧方停车（考试）", "窄车库倒车", "繁忙停车场", "立体停车场", "港湾停靠（窄）", "立柱车库", "终极挑战"],
]
FINAL = "终极挑战"
byTitle = {e["title"]: e for e in levels}
assert sorted(byTitle) == sorted(t for band in BANDS for t in band), "every level in exactly one band"
ordered = []
for band in BANDS:
    entries = [byTitle[t] for t in band if t != FINAL]
    if all(difficulty(e) is not None for e in entries):
        entries.sort(key=difficulty)
    ordered += entries + ([byTitle[FINAL]] if FINAL in band else [])
levels = ordered
for i, e in enumerate(levels):
    e["index"] = i
    rows = {v: fig.get((e["title"], v)) for v in ("car", "bus", "truck")}
    if all(rows.values()):
        lim = {v: int(math.ceil(r["careful"] * 1.3 / 5 - 1e-9)) * 5 for v, r in rows.items()}
        e["timeLimitSeconds"] = lim["car"]
        e["timeLimitsByVehicle"] = {"bus": lim["bus"], "truck": lim["truck"]}
        e["parSecondsByVehicle"] = {v: int(math.ceil(r["careful"] - 1e-9)) for v, r in rows.items()}
        e["difficulty"] = difficulty(e)
    else:
        print("level", e["title"], "has no measured figures; the solver test writes them")
out = dict(old)
out["about"] = ("Level layouts of the level scenes, by level index (0..29, the same in every scene and mode). Metres on the ground "
  "plane: positions are [x, z] (+x right, +z forward), yaw in degrees (0 faces +z, 90 faces +x). Each level is a parking task "
  "written around its bay: bay.kind (perpendicular, reverse_bay, parallel, angled, garage, loading_dock, bus_stop), its centre "
  "and the heading a parked vehicle has (world metres), margin [across, along] added to the driven vehicle's width W and length L "
  "(parallel slots: to the test length 1.5 L + 1 m for cars, 1.5 L - 1 m for the bus, 1.5 L for the others), lane (approach lane "
  "width in L), side (the lane's side of a kerbside bay), angle (angled bays). The start and the features are in the bay's frame "
  "(u to the right of the parked heading, v along it) in units of L, yaw relative to the bay; features are cones, bollards, "
  "barriers, parked cars (one, or count of them from..to) and kerbs or walls from..to. The bay kind brings its own kerbs, walls "
  "and parked neighbours. timeLimitSeconds is the time challenge's limit with the car (other vehicles: stretched with their "
  "length unless timeLimitsByVehicle names them); parSecondsByVehicle the time a careful driver takes on the solver's path, shown "
  "on the level page; difficulty the figure of the solver's plans (mean of the vehicles), rising through the career. A plain "
  "perpendicular bay accepts the vehicle either way round unless bay.entry (forward or reverse) says which; holdSeconds (the "
  "file's, or a level's own) is how long the vehicle has to stand still parked before the level is complete. track1 is the road of levels 0-4, 10-14 and 20-24, track2 (with its own "
  "obstacles, world metres) the road of the others.")
out["tracks"]["track2Obstacles"] = [{"kind": "barrier", "position": [x, z], "yaw": 90} for z in (124, 130, 136, 142) for x in (-7.2, 7.2)]
out["stones"] = [[10, 165], [-11, 178], [13, 192], [-14, 200]]
out["stonePiles"] = [[-13, 186], [15, 205]]
out["holdSeconds"] = old.get("holdSeconds", 1.0)
out["levels"] = levels
s = json.dumps(out, ensure_ascii=False, indent=1)
open(FILE, 'w').write(s + "\n")
print(len(levels), "levels")
