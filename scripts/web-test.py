#!/usr/bin/python3
"""Drives headless Chromium through the DevTools protocol against the served build-web/ page.

Each check prints one line, PASS or FAIL with what it saw; the exit status is 1 when any failed
(the browser's console is printed then). Run by scripts/web-test.sh, which serves the page.
"""
import argparse
import base64
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

import websocket  # Debian's python3-websocket

# The arena floor's authored colour (assets/data/Arena.json), and how near a lit, shadowed
# pixel of it must be in hue.
FLOOR_RGB = (0x6F, 0xA8, 0x6A)
FLOOR_HUE_TOLERANCE = 25.0


class Browser:
    def __init__(self, chromium, width, height, scale, keep_profile=False, extra=()):
        self.profile = tempfile.mkdtemp(prefix="blastara-chromium-")
        self.keep_profile = keep_profile
        args = [chromium, "--headless=new", "--user-data-dir=" + self.profile,
                "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--disable-sync", "--mute-audio",
                "--autoplay-policy=no-user-gesture-required",
                # CPU rendering: the same pictures on any machine, no GPU needed.
                "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--ignore-gpu-blocklist", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                "--window-size=%d,%d" % (width, height)] + list(extra) + ["about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to start as root otherwise
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        port = self._wait_port()
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10))
        page = next(t for t in targets if t.get("type") == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Log.enable")
        self.call("Emulation.setDeviceMetricsOverride",
                  width=width, height=height, deviceScaleFactor=scale, mobile=True,
                  screenOrientation={"type": "landscapePrimary", "angle": 90})
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def _wait_port(self):
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("chromium exited with status %d" % self.proc.returncode)
            try:
                with open(path) as f:
                    return int(f.readline())
            except (OSError, ValueError):
                time.sleep(0.1)
        raise RuntimeError("chromium did not open its DevTools port within 30 s")

    def _event(self, msg):
        method, p = msg.get("method"), msg.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append("console.%s: %s" % (p.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.console.append("exception: %s" % d.get("exception", {}).get("description", d.get("text")))
        elif method == "Log.entryAdded":
            e = p.get("entry", {})
            self.console.append("%s: %s %s" % (e.get("level"), e.get("text"), e.get("url", "")))

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mine:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"].get("message")))
                return msg.get("result", {})
            self._event(msg)

    def pump(self, seconds):
        """Lets events arrive for a while (the console keeps filling)."""
        self.ws.settimeout(seconds)
        try:
            while True:
                self._event(json.loads(self.ws.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.ws.settimeout(30)

    def eval(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(r["exceptionDetails"].get("exception", {}).get("description", "error"))
        return r.get("result", {}).get("value")

    def navigate(self, url):
        r = self.call("Page.navigate", url=url)
        if r.get("errorText"):
            raise RuntimeError("%s did not load: %s" % (url, r["errorText"]))

    def state(self):
        s = self.eval("window.Module && Module.blastara ? JSON.stringify(Module.blastara.state()) : null")
        return json.loads(s) if s else None

    def obj(self, name):
        return json.loads(self.eval("JSON.stringify(Module.blastara.object(%s))" % json.dumps(name)))

    def page_message(self):
        """The page's error message, when it shows one (the game stopped or could not start)."""
        try:
            return self.eval("(function () { var m = document.getElementById('message');"
                             " return m && !m.classList.contains('hidden') ? m.textContent : null; })()")
        except RuntimeError:
            return None

    def wait(self, what, pred, timeout, step=0.2):
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            if self.page_message():
                return None  # no use waiting: the page has given up
            try:
                last = pred()
            except RuntimeError as e:  # the page is between documents
                last = None
                if "context" not in str(e) and "Module" not in str(e):
                    raise
            if last:
                return last
            self.pump(step)
        return None

    def touch(self, kind, x=None, y=None):
        points = [] if x is None else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def frames_pass(self, n, timeout=5):
        """Waits until the game has drawn n more frames (a slow renderer takes its time)."""
        start = (self.state() or {}).get("frame", 0)
        self.wait("frames", lambda: (self.state() or {}).get("frame", 0) >= start + n, timeout, step=0.05)

    def tap(self, x, y):
        # Down and up in different frames, as a finger does, however slowly the page draws.
        self.touch("touchStart", x, y)
        self.frames_pass(3)
        self.touch("touchEnd")
        self.frames_pass(2)

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def close(self):
        try:
            self.ws.settimeout(5)
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()
        if not self.keep_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def decode_png(data):
    """8-bit RGB/RGBA PNG (what Chromium writes) -> (width, height, rows of (r, g, b))."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, [], 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("PNG type %d/%d not handled" % (ctype, depth))
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat.append(chunk)
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def hue(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    if mx == mn:
        return None, 0.0
    d = float(mx - mn)
    if mx == r:
        h = ((g - b) / d) % 6
    elif mx == g:
        h = (b - r) / d + 2
    else:
        h = (r - g) / d + 4
    return h * 60.0, d / mx


def arena_look(png):
    """What the screenshot shows: distinct colours (5 bits a channel), the floor's share."""
    w, h, bpp, rows = decode_png(png)
    floor_hue, _ = hue(*FLOOR_RGB)
    colours, floor, seen = set(), 0, 0
    for y in range(0, h, 2):
        line = rows[y]
        for x in range(0, w, 2):
            r, g, b = line[x * bpp], line[x * bpp + 1], line[x * bpp + 2]
            colours.add((r >> 3, g >> 3, b >> 3))
            hu, sat = hue(r, g, b)
            if hu is not None and sat >= 0.2 and abs(hu - floor_hue) <= FLOOR_HUE_TOLERANCE and max(r, g, b) > 40:
                floor += 1
            seen += 1
    return w, h, len(colours), floor / float(max(seen, 1))


class Checks:
    def __init__(self):
        self.failed = 0

    def report(self, ok, name, saw):
        if not ok:
            self.failed += 1
        print("%s %s: %s" % ("PASS" if ok else "FAIL", name, saw), flush=True)
        return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--url", required=True, help="the served page, e.g. http://127.0.0.1:8000/")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--viewport", default="844x390", help="CSS pixels, a landscape phone by default")
    ap.add_argument("--scale", type=float, default=3, help="the emulated device pixel ratio")
    ap.add_argument("--screenshot", help="where to keep the match's screenshot")
    ap.add_argument("--match-timeout", type=float, default=420)
    ap.add_argument("--budget", type=int, default=1200, help="seconds for everything, a hung page included")
    a = ap.parse_args()

    def out_of_time(*_):
        raise TimeoutError("the checks took longer than %d s (the page may have hung)" % a.budget)

    def terminated(*_):
        raise SystemExit(143)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, terminated)
    signal.alarm(a.budget)
    width, height = (int(v) for v in a.viewport.split("x"))
    base = a.url.rstrip("/") + "/"
    checks = Checks()
    b = Browser(a.chromium, width, height, a.scale)
    try:
        try:
            run(b, base, width, height, a, checks)
            no_webgl2(a, base, width, height, checks)
        except Exception as e:  # a broken driver or page is a failure, not a crash without a word
            checks.report(False, "driver", "%s: %s" % (type(e).__name__, e))
        signal.alarm(0)
        if checks.failed:
            try:
                b.pump(0.5)
            except Exception:
                pass
            print("--- the browser's console (%d lines) ---" % len(b.console))
            for line in b.console[-300:]:
                print("  " + line)
            print("--- end of the console ---")
    finally:
        b.close()
    return 1 if checks.failed else 0


def no_webgl2(a, base, width, height, checks):
    """A browser without WebGL 2 gets a message instead of a game that cannot start."""
    nb = Browser(a.chromium, width, height, a.scale, extra=["--disable-webgl2"])
    try:
        nb.navigate(base)
        deadline, shown = time.time() + 20, None
        while not shown and time.time() < deadline:
            shown = nb.page_message()
            nb.pump(0.2)
        loaded = nb.eval("!!document.querySelector('script[src=\"blastara.js\"]')")
        checks.report(bool(shown) and "WebGL 2" in shown and not loaded, "no WebGL 2",
                      "the page said '%s'%s" % ((shown or "nothing")[:90], "; and loaded the game anyway" if loaded else ""))
    finally:
        nb.close()


def joystick_drag(b, checks, width, height):
    """SDL's touch events reach the match's on-screen joystick: a drag walks the player."""
    stick = b.wait("joystick", lambda: (lambda o: o if o.get("found") and o.get("w", 0) > 0 else None)(b.obj("Joystick")), 30)
    if not stick:
        return checks.report(False, "touch in the match", "no on-screen joystick within 30 s")
    b.pump(5)  # the countdown
    before = b.obj("Player")
    if not before.get("found"):
        return checks.report(False, "touch in the match", "no Player object in the match")
    sx, sy = width / float(stick["screenW"]), height / float(stick["screenH"])
    x, y = (stick["x"] + stick["w"] / 2) * sx, (stick["y"] + stick["h"] / 2) * sy
    reach = stick["h"] * sy * 0.4
    b.touch("touchStart", x, y)
    for i in range(1, 11):
        b.pump(0.05)
        b.touch("touchMove", x, y - reach * i / 10)
    knob = b.obj("Handle")
    b.pump(2.0)
    b.touch("touchEnd")
    after = b.obj("Player")
    p0, p1 = before["position"], after.get("position", before["position"])
    moved = ((p1[0] - p0[0]) ** 2 + (p1[2] - p0[2]) ** 2) ** 0.5
    knob_up = knob.get("found") and knob["y"] + knob["h"] / 2 < stick["y"] + stick["h"] / 2 - 5
    return checks.report(moved >= 1.0 and knob_up, "touch in the match",
                         "a %.0f CSS px drag on the joystick at (%.0f, %.0f) %s the knob and walked the player %.1f m"
                         % (reach, x, y, "moved" if knob_up else "did not move", moved))


def tap_object(b, name, c):
    """Taps the middle of the named on-screen element; where, in CSS pixels (None: not there)."""
    o = b.wait(name, lambda: (lambda o: o if o.get("found") and o.get("w", 0) > 0 else None)(b.obj(name)), 10)
    if not o:
        return None
    x = (o["x"] + o["w"] / 2) * c["cw"] / float(o["screenW"])
    y = (o["y"] + o["h"] / 2) * c["ch"] / float(o["screenH"])
    b.tap(x, y)
    return "(%.0f, %.0f)" % (x, y)


def scene_is(b, name):
    s = b.state()
    return s if s and s.get("scene") == name else None


def run(b, base, width, height, a, checks):
    # 1. A fresh profile past the tutorial reaches the main menu; how long that takes.
    b.navigate(base + "?skip-onboarding")
    s = b.wait("menu", lambda: scene_is(b, "MainMenu"), 90)
    scenes = b.eval("JSON.stringify(window.blastaraScenes || [])")
    scenes = json.loads(scenes) if scenes else []
    menu_t = next((e["t"] for e in scenes if e["name"] == "MainMenu"), None)
    if not checks.report(bool(s), "main menu",
                         "reached in %.2f s (scenes %s)" % (menu_t / 1000.0, " > ".join(e["name"] for e in scenes))
                         if s and menu_t is not None else "not reached; the page said '%s', last state %s"
                         % (b.page_message(), b.state())):
        return
    # The canvas fills the viewport and renders at no more than twice its CSS size.
    c = json.loads(b.eval("JSON.stringify({cw: canvas.clientWidth, ch: canvas.clientHeight, "
                          "w: canvas.width, h: canvas.height, dpr: window.devicePixelRatio})"))
    ratio = c["w"] / float(max(c["cw"], 1))
    checks.report(c["cw"] == width and c["ch"] == height and 0.99 <= ratio <= 2.01,
                  "full-screen canvas",
                  "%dx%d CSS px for a %dx%d viewport, %dx%d pixels (ratio %.2f at device ratio %g, game screen %s)"
                  % (c["cw"], c["ch"], width, height, c["w"], c["h"], ratio, a.scale, s.get("screen")))

    # 2. Touches as a new player makes them: the first visit's daily gift (the menu's other
    # buttons wait for it), then PLAY, which opens the ability popup.
    b.pump(1.5)  # the menu's buttons take taps once its entrance is over
    taps = []
    if b.obj("DailyGiftHand").get("found"):
        taps.append("DailyReward %s" % tap_object(b, "DailyReward", c))
        for name in ("Claim", "Close"):
            if b.wait(name, lambda: b.obj(name).get("found"), 5):
                b.pump(1.0)  # the popup's entrance
                taps.append("%s %s" % (name, tap_object(b, name, c)))
                b.pump(1.0)
        b.wait("gift popup closed", lambda: not b.obj("Claim").get("found"), 5)
        b.pump(1.0)
    at = tap_object(b, "Play", c)
    popup = at and b.wait("abilities", lambda: b.obj("Abilities").get("found"), 10)
    checks.report(bool(popup), "touch on PLAY",
                  "%staps on PLAY at %s CSS px %s the ability popup"
                  % ("after the daily gift (" + ", ".join(taps) + "), " if taps else "", at,
                     "opened" if popup else "did not open"))

    # 3. The query reaches the game only as known, well-formed options.
    b.navigate(base + "?level=abc&data-dir=/etc&autoplay=yes&scene=MainMenu&scene=Blastara")
    got = b.wait("args", lambda: b.eval("window.Module ? JSON.stringify(Module.arguments) : null"), 20)
    notice = b.eval("document.getElementById('notice').textContent")
    args = json.loads(got) if got else None
    checks.report(args == ["--scene", "MainMenu"] and "data-dir" in notice and "level" in notice,
                  "query options", "arguments %s; the page said: %s" % (args, notice.replace("\n", " / ")))

    # 4. A match played by touch: the on-screen joystick walks the player.
    b.navigate(base + "?scene=Blastara")
    if b.wait("match", lambda: scene_is(b, "Blastara"), 90):
        joystick_drag(b, checks, c["cw"], c["ch"])
    else:
        checks.report(False, "touch in the match", "not in the match within 90 s; last state %s" % b.state())

    # 5. Autoplay plays a match at level 5 to its result, its 3D view at half size; a screenshot
    # shows the arena.
    b.navigate(base + "?scene=Blastara&level=5&autoplay&seed=3&render-scale=0.5")
    s = b.wait("match", lambda: scene_is(b, "Blastara"), 90)
    if not checks.report(bool(s), "match starts", "scene Blastara at level %s" % (s or {}).get("level")
                         if s else "not in the match within 90 s; last state %s" % b.state()):
        return
    b.pump(6)  # past the countdown, bombs flying
    f0, t0 = b.state()["frame"], time.time()
    b.pump(5)
    f1, t1 = b.state()["frame"], time.time()
    fps = (f1 - f0) / (t1 - t0)
    print("INFO fps in the match: %.1f at %dx%d CSS px (device ratio %g)" % (fps, width, height, a.scale), flush=True)
    png = b.screenshot()
    if a.screenshot:
        with open(a.screenshot, "wb") as f:
            f.write(png)
    w, h, colours, floor = arena_look(png)
    checks.report(colours >= 200 and floor >= 0.10, "arena screenshot",
                  "%dx%d, %d distinct colours, %.0f%% floor-coloured pixels%s"
                  % (w, h, colours, floor * 100, " (kept as %s)" % a.screenshot if a.screenshot else ""))
    end = b.wait("result", lambda: scene_is(b, "WinFailScene"), a.match_timeout, step=1)
    if not checks.report(bool(end), "autoplay match", "played to the result screen (level %s, coins %s, gems %s)"
                         % (end.get("level"), end.get("coins"), end.get("gems")) if end
                         else "no result within %.0f s; last state %s" % (a.match_timeout, b.state())):
        return
    # The result pays out and is saved: wait until the profile holds still, then reload.
    stable, last, since = None, None, time.time()
    deadline = time.time() + 60
    while time.time() < deadline:
        s = b.state() or {}
        key = (s.get("level"), s.get("coins"), s.get("gems"))
        if key != last:
            last, since = key, time.time()
        elif time.time() - since >= 4:
            stable = s
            break
        b.pump(0.5)
    if not checks.report(bool(stable), "result paid", "level %s, coins %s, gems %s" % last if stable
                         else "the profile kept changing or the next match started; last %s" % (last,)):
        return

    # 6. After a reload (no options) the saved level and balances are back, from IndexedDB.
    b.navigate(base)
    s = b.wait("menu again", lambda: scene_is(b, "MainMenu"), 90)
    again = (s.get("level"), s.get("coins"), s.get("gems")) if s else None
    checks.report(again == last and (last[0] or 0) >= 5, "saved after reload",
                  "level %s, coins %s, gems %s (before the reload: %s, %s, %s)" % (again + last) if again
                  else "the main menu did not come back; last state %s" % b.state())


if __name__ == "__main__":
    sys.exit(main())
