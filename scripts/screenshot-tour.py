#!/usr/bin/env python3
"""A screenshot tour of the game: every menu panel (the garage's 3D view and the exit dialog
among them), then every level scene with the car, the bus and the truck (the level's hint before
the engine starts, the driving view, the top view, the cockpit and the free camera), and last the
home page, the garage's 3D view and a level on a phone's 19.5:9 screen (2340x1080, files ending
in _phone), rendered on SDL's offscreen driver (no display needed) into PNG files.

    scripts/screenshot-tour.py [--out DIR] [--build DIR] [--scenes 1,2,..] [--vehicles 0,1,2] [--quality 2|3|5]
                               [--no-menu] [--no-phone]

Drives the game through its automation interface (see AUTOMATION.md) with a throwaway data
folder, so the player's own progress is never touched. Prints each file it writes; exits
non-zero when the game refuses a step or a picture is not written.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Menu panels: (file name, handler calls to get there from home, calls back). A call is a
# GameManager handler's name, or (handler, component) for another component's. A call that shows
# a rewarded video first (free driving's weather page) is answered as a player who watched it
# would: the host's reward and close messages (see AD_ANSWERED).
MENU = [
    ("menu_home", [], []),
    ("menu_vehicles", ["HometoSelMenu"], ["SeltoHomeMenu"]),
    ("menu_mode", ["HometoSelMenu", "SeltoModelMenu"], ["ModetoSelMenu", "SeltoHomeMenu"]),
    ("menu_levels", ["HometoSelMenu", "SeltoLevelMenu"], ["LeveltoSelMenu", "SeltoHomeMenu"]),
    ("menu_levels_time", ["HometoSelMenu", "SeltoLevelMenuTIME"], ["LevelTIMEtoSelMenu", "SeltoHomeMenu"]),
    ("menu_garage", ["GotoGarageMenu"], ["GaragetoBackMenu"]),
    # The chosen vehicle in 3D, the camera swung an eighth of a turn round it.
    ("menu_garage_3d", ["GotoGarageMenu", ("ShowVehicle3D", "GarageViewer"), ("TurnLeft", "GarageViewer")],
     [("HideVehicle3D", "GarageViewer"), "GaragetoBackMenu"]),
    ("menu_store", ["CashStoreShow"], ["CashStoreHide"]),
    ("menu_settings", ["OptionMenu"], ["OptionMenu"]),
    ("menu_info", ["InfoMenu"], ["InfoMenu"]),
    ("menu_exit", ["ExitMenu"], ["cancelMenu"]),
]

AD_ANSWERED = {"SeltoModelMenu"}
# A phone's screen (19.5:9), in points: the window keeps it whatever the game asks for.
PHONE_WINDOW = "2340x1080"
PHONE_MENU = ["menu_home", "menu_vehicles", "menu_garage_3d", "menu_exit"]

SCENE_LOOKS = {1: "city_day", 2: "snow", 3: "night", 4: "evening", 5: "autumn_park", 6: "desert"}
VEHICLES = {0: "car", 1: "bus", 2: "truck"}
# Canvas units of the drag that turns the free camera from behind the vehicle to its front quarter.
ORBIT_DRAG = (560, 40)


class Game:
    def __init__(self, binary, data_dir, window=None):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        extra = ["--window-size", window] if window else []
        self.proc = subprocess.Popen([binary, "--automation", "--data-dir", data_dir, "--seed", "7"] + extra, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True, bufsize=1)

    def cmd(self, **kw):
        self.proc.stdin.write(json.dumps(kw) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("the game stopped answering at " + json.dumps(kw))
        answer = json.loads(line)
        if not answer.get("ok"):
            raise RuntimeError(json.dumps(kw) + ": " + answer.get("error", "refused"))
        return answer

    def step(self, frames, dt=0.02):
        while frames > 0:
            n = min(frames, 100)
            self.cmd(cmd="step", frames=n, dt=dt)
            frames -= n

    def call(self, handler):
        """A tour step: a GameManager handler's name, or (handler, component)."""
        if isinstance(handler, tuple):
            self.send(handler[0], target={"component": handler[1]})
        else:
            self.send(handler)

    def send(self, method, arg=None, target=None):
        kw = dict(cmd="send", target=target or {"component": "GameManager"}, method=method)
        if arg is not None:
            kw["arg"] = arg
        self.cmd(**kw)

    def shot(self, path):
        self.cmd(cmd="screenshot", path=path)
        if not os.path.exists(path):
            raise RuntimeError("no picture at " + path)
        print(path)

    def close(self):
        try:
            self.cmd(cmd="quit")
        except Exception:
            pass
        self.proc.wait(timeout=20)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "tour"))
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    ap.add_argument("--scenes", default="1,2,3,4,5,6")
    ap.add_argument("--vehicles", default="0,1,2")
    ap.add_argument("--no-menu", action="store_true")
    ap.add_argument("--no-phone", action="store_true", help="leave out the pictures at a phone's 19.5:9")
    ap.add_argument("--frames", type=int, default=300, help="frames to run a level before its picture")
    ap.add_argument("--quality", type=int, choices=[2, 3, 5], help="graphics quality, as the settings panel sets it")
    args = ap.parse_args()
    binary = os.path.join(args.build, "spoton")
    if not os.access(binary, os.X_OK):
        sys.exit(f"no game binary at {binary}: build first (cmake --build --preset default)")
    os.makedirs(args.out, exist_ok=True)
    scenes = [int(s) for s in args.scenes.split(",") if s]
    vehicles = [int(v) for v in args.vehicles.split(",") if v]

    tour(binary, args, scenes, vehicles, window=None, suffix="")
    if not args.no_phone:
        tour(binary, args, scenes[:1], vehicles[:1], window=PHONE_WINDOW, suffix="_phone", menu=PHONE_MENU)


def tour(binary, args, scenes, vehicles, window, suffix, menu=None):
    """One run of the game: the menu panels (all, or those named in `menu`), then the levels."""
    with tempfile.TemporaryDirectory(prefix="spoton_tour_") as data:
        game = Game(binary, data, window)
        try:
            game.step(5)
            # Own every vehicle, so the garage and the cards show them unlocked too.
            for key in ("BusBuy", "TruckBuy"):
                game.cmd(cmd="prefs_set", key=key, type="int", value=1)
            # Twelve levels open in both modes. The level pages read the unlock count and the mode
            # when they first open, so the menu is built again with them in place.
            for key, value in (("LevelNum", 12), ("LevelNumTM", 12), ("Mode", 1)):
                game.cmd(cmd="prefs_set", key=key, type="int", value=value)
            game.cmd(cmd="load_scene", index=0)
            game.step(5)
            if args.quality is not None:
                # Chosen on the settings panel, as a player does (its handlers live there).
                game.send("OptionMenu")
                game.step(5)
                game.send("SetQualityLevel", args.quality, target={"component": "SoundManager"})
                game.send("OptionMenu")
            # The first-run welcome card comes up over the home page: picture it, then skip it.
            game.step(60)
            if not args.no_menu and menu is None:
                game.shot(os.path.join(args.out, "menu_welcome" + suffix + ".png"))
            try:
                game.cmd(cmd="click", target={"path": "Canvas/StartPrompt/Splash/Card/Nothanks"})
                game.step(30)
            except RuntimeError:
                pass
            if not args.no_menu:
                for name, there, back in MENU:
                    if menu is not None and name not in menu:
                        continue
                    for h in there:
                        game.call(h)
                        if h in AD_ANSWERED:
                            game.step(2)
                            for reply in ("Video_CallBack", "VideoClose_CallBack"):
                                game.cmd(cmd="host_send", object="ADManager", method=reply, arg="")
                        game.step(40)
                    game.step(60)
                    game.shot(os.path.join(args.out, name + suffix + ".png"))
                    for h in back:
                        game.call(h)
                        game.step(40)
            for scene in scenes:
                for v in vehicles:
                    game.cmd(cmd="prefs_set", key="CarID", type="int", value=v)
                    game.cmd(cmd="prefs_set", key="Mode", type="int", value=1)
                    game.cmd(cmd="prefs_set", key="LevelID", type="int", value=(scene - 1) * 5 % 30)
                    game.cmd(cmd="load_scene", index=scene)
                    game.step(2)
                    # The intro flight ends behind the vehicle, where the level's title and hint wait
                    # over the controls; then the engine is started and the seat belt fastened, and
                    # the picture taken from the driving view, the top view and the cockpit.
                    game.step(args.frames)
                    name = f"level{scene}_{SCENE_LOOKS.get(scene, 'scene')}_{VEHICLES.get(v, v)}{suffix}"
                    game.shot(os.path.join(args.out, name + "_hint.png"))
                    for handler in ("startEngineButton", "SeatBeltButton"):
                        game.send(handler, target={"component": "LevelManager"})
                        game.step(30)
                    game.step(60)
                    game.shot(os.path.join(args.out, name + ".png"))
                    for view in ("top", "cockpit", None):
                        game.cmd(cmd="key", key="V", action="tap")
                        game.step(40)
                        if view:
                            game.shot(os.path.join(args.out, f"{name}_{view}.png"))
                    # The free camera, swung round to the vehicle's front quarter.
                    game.cmd(cmd="click", target={"name": "CameraButton"})
                    game.step(2)
                    game.cmd(cmd="pointer", x=300, y=420, action="down")
                    game.step(1)
                    for i in range(1, 9):
                        game.cmd(cmd="pointer", x=300 + ORBIT_DRAG[0] * i / 8, y=420 + ORBIT_DRAG[1] * i / 8, action="move")
                        game.step(1)
                    game.cmd(cmd="pointer", x=300 + ORBIT_DRAG[0], y=420 + ORBIT_DRAG[1], action="up")
                    game.step(20)
                    game.shot(os.path.join(args.out, name + "_orbit.png"))
            game.cmd(cmd="load_scene", index=0)
            game.step(5)
        finally:
            game.close()


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as e:
        sys.exit("screenshot tour: " + str(e))
