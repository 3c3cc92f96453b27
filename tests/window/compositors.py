#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The launcher shown under real compositors, judged on each compositor's own capture.

Each case starts its own compositor (KWin's virtual output or Weston's headless one) on a
private socket, runtime folder and D-Bus session, shows the launcher on it natively or through
the compositor's Xwayland, waits until the window stands still in the compositor's capture, and
checks it against what the same output gives under a plain X server: the drawn scale, the
window's size, and the whole window on the output (its sidebar's title at the top, its footer at
the bottom, nothing under Weston's panel). Every case prints its figures.

Usage: compositors.py --launcher BIN --out DIR CASE     (compositors.py --list names the cases)
"""
import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import logging

import numpy as np

# A capture tried before KWin's screenshot interface is up is simply tried again.
logging.getLogger("dbus.proxies").setLevel(logging.CRITICAL)

# name: compositor, video driver, output width and height in pixels, output scale.
CASES = {
    "kwin_wayland_1280x800_at_1": ("kwin", "wayland", 1280, 800, 1.0),
    "kwin_wayland_1280x800_at_1.25": ("kwin", "wayland", 1280, 800, 1.25),
    "kwin_wayland_1280x800_at_1.5": ("kwin", "wayland", 1280, 800, 1.5),
    "kwin_wayland_1280x800_at_2": ("kwin", "wayland", 1280, 800, 2.0),
    "kwin_wayland_1920x1200_at_1.5": ("kwin", "wayland", 1920, 1200, 1.5),
    "kwin_wayland_2560x1600_at_2": ("kwin", "wayland", 2560, 1600, 2.0),
    "kwin_xwayland_1920x1200_at_1.5": ("kwin", "x11", 1920, 1200, 1.5),
    "kwin_xwayland_1280x800_at_2": ("kwin", "x11", 1280, 800, 2.0),
    "weston_wayland_1280x800_at_1": ("weston", "wayland", 1280, 800, 1.0),
    "weston_wayland_1280x800_at_2": ("weston", "wayland", 1280, 800, 2.0),
    "weston_xwayland_1280x800_at_1": ("weston", "x11", 1280, 800, 1.0),
    "weston_xwayland_1280x800_at_2": ("weston", "x11", 1280, 800, 2.0),
}
# --screenshot on a compositor's output: the picture has the size and scale the shown window
# would have there (its window is never shown, so no compositor ever tells it its output).
SCREENSHOT_CASES = {
    "kwin_wayland_screenshot_1280x800_at_2": ("kwin", "wayland", 1280, 800, 2.0),
    "kwin_wayland_screenshot_1920x1200_at_1.5": ("kwin", "wayland", 1920, 1200, 1.5),
    "weston_wayland_screenshot_2560x1600_at_2": ("weston", "wayland", 2560, 1600, 2.0),
}

# The launcher's light theme (no desktop theme reaches it here).
SIDEBAR = (0xF5, 0xF5, 0xF7)
PAGE = (0xFF, 0xFF, 0xFF)
SIDEBAR_UNITS = 220  # the sidebar's width, divider included
WESTON_PANEL = 32  # points
# A state that never comes ends the case here; a loaded machine is far quicker than this.
LAST_RESORT_S = 150


class Failed(Exception):
    pass


def x11_rule(width, height, scale, driver):
    """What the launcher does on an X server with this output and no window manager: its
    interface scale and its default window's size in pixels; and whether it asks to be
    maximized: when it reaches a side, or on Wayland (no work area known) most of one."""
    s = max(0.5, min(scale, width / 800, height / 540))
    w, h = min(int(980 * s), width), min(int(660 * s), height)
    if driver == "x11":
        return s, w, h, w >= width or h >= height
    return s, w, h, w > 0.9 * width or h > 0.9 * height


def px(units, scale):
    return int(units * scale + 0.5)


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def descendants(pid):
    out, todo = [], [pid]
    while todo:
        for c in children(todo.pop()):
            out.append(c)
            todo.append(c)
    return out


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
    except OSError:
        return []


def environ_of(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            pairs = [e.decode(errors="replace").split("=", 1) for e in f.read().split(b"\0") if b"=" in e]
        return dict(pairs)
    except OSError:
        return {}


def wait_for(what, check, deadline, pause=0.05):
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"never came: {what}")
        time.sleep(pause)


def base_env(scratch):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE",
                        "SDL_VIDEO_DRIVER", "SDL_VIDEO_X11_SCALING_FACTOR", "XDG_CURRENT_DESKTOP")}
    env["HOME"] = os.path.join(scratch, "home")
    env["XDG_RUNTIME_DIR"] = os.path.join(scratch, "run")
    env["XDG_CONFIG_HOME"] = os.path.join(scratch, "home", ".config")
    return env


class Compositor:
    """One compositor in its own session; `socket`, `display` (Xwayland) and capture()."""

    def __init__(self, kind, width, height, scale, xwayland, scratch, panel=True):
        self.kind, self.scale, self.scratch = kind, scale, scratch
        self.socket = "quorvex-" + os.path.basename(scratch)
        self.display = None
        self.bus = None
        self.log_path = os.path.join(scratch, kind + ".log")
        env = base_env(scratch)
        if kind == "kwin":
            # The installed binary carries a file capability that exec refuses in containers;
            # a plain copy runs if it keeps its name, which KWin's platform plugin checks.
            copy = os.path.join(scratch, "bin", "kwin_wayland")
            os.makedirs(os.path.dirname(copy))
            shutil.copy("/usr/bin/kwin_wayland", copy)
            env["KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"] = "1"
            args = ["dbus-run-session", "--", copy, "--virtual",
                    "--width", str(round(width / scale)), "--height", str(round(height / scale)),
                    "--scale", str(scale), "--socket", self.socket, "--no-lockscreen",
                    "--no-global-shortcuts", "--no-kactivities"]
        else:
            args = ["weston", "--backend=headless-backend.so", f"--width={round(width / scale)}",
                    f"--height={round(height / scale)}",
                    f"--scale={int(scale)}", f"--socket={self.socket}", "--use-pixman", "--no-config",
                    "--debug", f"--log={self.log_path}"]
        if xwayland:
            args.append("--xwayland")
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + LAST_RESORT_S
        wait_for("the compositor's socket",
                 lambda: os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], self.socket)), deadline)
        if kind == "kwin":
            pid = wait_for("kwin_wayland", lambda: next(
                (p for p in descendants(self.process.pid) if comm(p) == "kwin_wayland"), None), deadline)
            self.kwin_pid = pid
            self.bus = wait_for("KWin's D-Bus session",
                                lambda: environ_of(pid).get("DBUS_SESSION_BUS_ADDRESS"), deadline)
        if kind == "weston" and panel:
            # Its panel comes from a client of its own, fading in: a window maximized before
            # the panel stands would be given the whole output.
            band = WESTON_PANEL * int(scale)
            seen = []

            def panel_up():
                img = self.capture()
                if img is None:
                    return False
                seen.append(float(img[:band].mean()))
                return len(seen) > 1 and seen[-1] > 20 and abs(seen[-1] - seen[-2]) < 0.5

            wait_for("Weston's panel", panel_up, deadline)
        if xwayland:
            self.display = wait_for("Xwayland's display", self.find_display, deadline)

    def find_display(self):
        if self.kind == "kwin":
            for p in descendants(self.process.pid):
                args = cmdline(p)
                if comm(p) == "Xwayland" and len(args) > 1 and args[1].startswith(":"):
                    if os.path.exists("/tmp/.X11-unix/X" + args[1][1:]):
                        return args[1]
            return None
        # Weston listens for X clients itself and starts Xwayland on the first.
        try:
            with open(self.log_path, errors="replace") as f:
                for line in f:
                    if "xserver listening on display" in line:
                        return line.rsplit(" ", 1)[1].strip()
        except OSError:
            pass
        return None

    def capture(self):
        """The whole output, as an RGB array at its pixel size; None while none can be taken."""
        if self.kind == "kwin":
            return self.capture_kwin()
        return self.capture_weston()

    def capture_kwin(self):
        import dbus
        try:
            bus = dbus.bus.BusConnection(self.bus)
            shot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                  "org.kde.KWin.ScreenShot2")
            r, w = os.pipe()
            try:
                reply = shot.CaptureWorkspace({"native-resolution": True}, dbus.types.UnixFd(w))
            finally:
                os.close(w)
            with os.fdopen(r, "rb") as f:
                data = f.read()
            bus.close()
        except dbus.exceptions.DBusException:
            return None
        width, height, stride = int(reply["width"]), int(reply["height"]), int(reply["stride"])
        if len(data) < stride * height:
            return None
        rows = np.frombuffer(data, np.uint8)[:stride * height].reshape(height, stride)
        bgra = rows[:, :width * 4].reshape(height, width, 4)
        return np.ascontiguousarray(bgra[:, :, 2::-1])

    def capture_weston(self):
        from PIL import Image
        folder = os.path.join(self.scratch, "shots")
        os.makedirs(folder, exist_ok=True)
        for old in glob.glob(os.path.join(folder, "*.png")):
            os.unlink(old)
        env = base_env(self.scratch)
        env["WAYLAND_DISPLAY"] = self.socket
        done = subprocess.run(["weston-screenshooter"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=LAST_RESORT_S)
        shots = glob.glob(os.path.join(folder, "*.png"))
        if done.returncode != 0 or not shots:
            return None
        with Image.open(shots[0]) as im:
            return np.asarray(im.convert("RGB"))

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


def near(img, colour, tolerance):
    return np.all(np.abs(img.astype(np.int16) - np.array(colour, np.int16)) <= tolerance, axis=-1)


def find_window(img):
    """The launcher's content area in a capture: left, top, right, bottom (exclusive) and the
    sidebar's width in pixels; None when it is not there. Edges are found where the sidebar's
    colour meets the page's white past the divider line, which scaled Xwayland windows blur."""
    height, width, _ = img.shape
    side = near(img, SIDEBAR, 3)
    page = near(img, PAGE, 3)
    for y in range(0, height, 4):
        for x in np.flatnonzero(page[y, 1:] & ~page[y, :-1]) + 1:
            # the page's first white pixel; the divider, a few pixels at most, before it
            length, edge = 0, 0
            for e in range(max(x - 8, 0), x):
                run = side[y, :e + 1][::-1]
                n = int(np.argmin(run)) if not run.all() else e + 1
                if n > length:
                    length, edge = n, e
            if length < 100:
                continue
            left, page_left = edge + 1 - length, x
            column = side[:, left + 2]
            top = y
            while top > 0 and column[top - 1]:
                top -= 1
            bottom = y
            while bottom < height and column[bottom]:
                bottom += 1
            if bottom - top >= 200:
                break
        else:
            continue
        break
    else:
        return None
    # The page area is lighter than any desktop behind it; its scroll bar too.
    bright = np.all(img[top + 2] > 150, axis=-1)
    right = page_left
    while right < width and bright[right]:
        right += 1
    return left, top, right, bottom, page_left - left


def ink(img, x0, y0, x1, y1):
    """Pixels in the box that are not the sidebar's colour: text."""
    box = img[max(y0, 0):max(y1, 0), max(x0, 0):max(x1, 0)]
    return int((~near(box, SIDEBAR, 24)).sum()) if box.size else 0


def judge(name, found, img, rule, case):
    kind, driver, _, _, scale = case
    rule_scale, rule_w, rule_h, maximized = rule
    left, top, right, bottom, side = found
    out_h, out_w = img.shape[:2]
    w, h = right - left, bottom - top
    drawn = side / SIDEBAR_UNITS
    # Where a compositor gives the maximized window less than the least layout at the rule's
    # scale (Weston's panel and the window's title bar), the scale gives way to fit it.
    expected = min(rule_scale, w / 800, h / 540)
    problems = []
    if abs(drawn - expected) > 0.02 * expected:
        problems.append(f"drawn at {drawn:.3f}, expected {expected:.3f}")
    if not maximized and (abs(w - rule_w) > 0.02 * rule_w or abs(h - rule_h) > 0.02 * rule_h):
        problems.append(f"window {w} x {h}, expected {rule_w} x {rule_h}")
    if maximized and w < 0.97 * out_w:
        problems.append(f"not maximized: {w} x {h}")
    if ink(img, left + px(20, drawn), top + px(20, drawn), left + px(200, drawn),
           top + px(50, drawn)) < 20:
        problems.append("the sidebar's title is not at the top: the window's top is off the output")
    if ink(img, left + px(20, drawn), bottom - px(36, drawn), left + px(210, drawn), bottom) < 20:
        problems.append("the sidebar's footer is not at the bottom: the window's bottom is off the output")
    if kind == "weston" and top < WESTON_PANEL * int(scale):
        problems.append(f"the window's content starts at y {top}, under the panel")
    if right >= out_w and not maximized:
        problems.append("the window runs off the output's right edge")
    figures = (f"{name}: output {out_w} x {out_h} at {scale} ({driver}); X11 rule: scale {rule_scale:.3f}, "
               f"window {rule_w} x {rule_h}; shown: content ({left}, {top}) {w} x {h}, drawn at {drawn:.3f}"
               f"{', maximized' if maximized else ''}")
    return figures, problems



def make_scratch():
    """A private folder for one case: the compositor's runtime folder and a home."""
    scratch = tempfile.mkdtemp(prefix="c", dir="/tmp")
    os.chmod(scratch, 0o700)
    os.makedirs(os.path.join(scratch, "run"), mode=0o700)
    os.makedirs(os.path.join(scratch, "home", ".config"))
    return scratch


def report(problems):
    for p in problems:
        print("  FAIL: " + p)
    return 1 if problems else 0


def run_screenshot_case(name, launcher, out):
    from PIL import Image
    kind, driver, out_w, out_h, scale = SCREENSHOT_CASES[name]
    scratch = make_scratch()
    compositor = None
    rule_scale, rule_w, rule_h, _ = x11_rule(out_w, out_h, scale, driver)
    try:
        compositor = Compositor(kind, out_w, out_h, scale, False, scratch, panel=False)
        env = base_env(scratch)
        env["QUORVEX_HOME"] = os.path.join(scratch, "quorvex")
        env["SDL_VIDEO_DRIVER"] = driver
        env["WAYLAND_DISPLAY"] = compositor.socket
        done = subprocess.run([launcher, "--screenshot", os.path.join(scratch, "shot")], cwd=scratch,
                              env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=LAST_RESORT_S)
        path = os.path.join(scratch, "shot0.png")
        if done.returncode != 0 or not os.path.exists(path):
            raise Failed(f"--screenshot ended with status {done.returncode} and no picture")
        with Image.open(path) as im:
            img = np.asarray(im.convert("RGB"))
        if out:
            os.makedirs(out, exist_ok=True)
            shutil.copy(path, os.path.join(out, name + ".png"))
        found = find_window(img)
        if not found:
            raise Failed("the picture shows no page")
        h, w = img.shape[:2]
        drawn = found[4] / SIDEBAR_UNITS
        print(f"{name}: output {out_w} x {out_h} at {scale} ({driver}); X11 rule: scale {rule_scale:.3f}, "
              f"window {rule_w} x {rule_h}; picture {w} x {h}, drawn at {drawn:.3f}")
        problems = []
        if abs(drawn - rule_scale) > 0.02 * rule_scale:
            problems.append(f"drawn at {drawn:.3f}, expected {rule_scale:.3f}")
        if abs(w - rule_w) > 0.02 * rule_w or abs(h - rule_h) > 0.02 * rule_h:
            problems.append(f"picture {w} x {h}, expected {rule_w} x {rule_h}")
        return report(problems)
    except Failed as e:
        print(f"{name}: output {out_w} x {out_h} at {scale} ({driver}): FAIL: {e}")
        return 1
    finally:
        if compositor:
            compositor.stop()
        shutil.rmtree(scratch, ignore_errors=True)


def run_case(name, launcher, out):
    if name in SCREENSHOT_CASES:
        return run_screenshot_case(name, launcher, out)
    case = CASES[name]
    kind, driver, out_w, out_h, scale = case
    scratch = make_scratch()
    compositor = launched = None
    rule = x11_rule(out_w, out_h, scale, driver)
    try:
        compositor = Compositor(kind, out_w, out_h, scale, driver == "x11", scratch)
        env = base_env(scratch)
        env["QUORVEX_HOME"] = os.path.join(scratch, "quorvex")
        env["SDL_VIDEO_DRIVER"] = driver
        if driver == "x11":
            env["DISPLAY"] = compositor.display
        else:
            env["WAYLAND_DISPLAY"] = compositor.socket
        with open(os.path.join(scratch, "launcher.log"), "wb") as log:
            launched = subprocess.Popen([launcher], cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        # The window is judged once it stands still (the same place in two captures running) and
        # shows what is expected; a busy machine may take a while to refit a maximized window,
        # so a still window that is not yet right is looked at again until the last-resort limit.
        deadline = time.monotonic() + LAST_RESORT_S
        last = None
        verdict = None
        while True:
            if launched.poll() is not None:
                raise Failed(f"the launcher ended with status {launched.returncode}")
            img = compositor.capture()
            found = find_window(img) if img is not None else None
            if found and found == last:
                judged = img
                verdict = judge(name, found, img, rule, case)
                if not verdict[1]:
                    break
            last = found
            if time.monotonic() > deadline:
                if verdict is None:
                    raise Failed(f"the window never stood still in a capture (last seen: {found})")
                break
            time.sleep(0.2)
        if out:
            from PIL import Image
            os.makedirs(out, exist_ok=True)
            Image.fromarray(judged).save(os.path.join(out, name + ".png"))
        figures, problems = verdict
        print(figures)
        return report(problems)
    except Failed as e:
        print(f"{name}: output {out_w} x {out_h} at {scale} ({driver}): FAIL: {e}")
        return 1
    finally:
        if launched:
            os.killpg(launched.pid, signal.SIGTERM)
            try:
                launched.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(launched.pid, signal.SIGKILL)
                launched.wait()
        if compositor:
            compositor.stop()
        for log in ("launcher.log", kind + ".log"):
            path = os.path.join(scratch, log)
            if out and os.path.exists(path):
                os.makedirs(out, exist_ok=True)
                shutil.copy(path, os.path.join(out, f"{name}.{log}"))
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher")
    parser.add_argument("--out", default="")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("cases", nargs="*")
    a = parser.parse_args()
    if a.list:
        print("\n".join(list(CASES) + list(SCREENSHOT_CASES)))
        return 0
    unknown = [c for c in a.cases if c not in CASES and c not in SCREENSHOT_CASES]
    if unknown or not a.cases or not a.launcher:
        print(__doc__ + "unknown case: " + " ".join(unknown), file=sys.stderr)
        return 2
    return max(run_case(c, os.path.abspath(a.launcher), a.out) for c in a.cases)


if __name__ == "__main__":
    sys.exit(main())
