#!/usr/bin/env python3
"""The README's GTK 3 host in a real X window (Xvfb), driven only by X events (xdotool): its source holds the README's
GTK blocks word for word; a press where the agent shows nothing reaches the host's own widgets; the floating button
and the chooser open the form; typed text, a key and the wheel are drawn on the X window with no other event to wake
GLib's loop (the test asks the host nothing meanwhile); after a resize the host's own picture follows the new size.
Every click waits until what it aims at stands still.

usage: GtkHostTest.py <velk-gtk-host> <host's main.cpp> <README.md> <work folder>
"""
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time

HOST, SOURCE, README, WORK = sys.argv[1:5]
WAIT = 60  # seconds any one thing may take on a loaded machine
HEADER = (0xC0, 0x30, 0x8A)  # the host's own header, 64 points tall
TITLE = "VelkAgent GTK host"

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(condition, seconds=WAIT):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


def until(condition, what, seconds=WAIT):
    if not wait_for(condition, seconds):
        raise TimeoutError(what)


def readme_gtk_lines():
    """The code lines of each GTK block of the README's host section, as (block's first line, lines)."""
    lines = open(README, encoding="utf-8").read().split("\n")
    found, tag = [], None
    for number, line in enumerate(lines, 1):
        match = re.fullmatch(r"<!--\s*compiled in:\s*(\S+)\s*-->", line.strip())
        if match:
            tag, start, body = match.group(1), number, None
        elif line.strip() == "```cpp" and tag:
            body = []
        elif line.strip() == "```" and tag and body is not None:
            if tag.startswith("gtk"):
                found.append((start, body))
            tag = None
        elif tag and body is not None and line.strip() and not re.fullmatch(r"\s*(//.*|/\*.*\*/)", line):
            body.append(line.strip())
    return found


def check_in_step():
    """Each GTK block's lines stand in the host's source in the same order (the host adds its own between)."""
    source = [line.strip() for line in open(SOURCE, encoding="utf-8")]
    blocks = readme_gtk_lines()
    check(len(blocks) >= 4, "the README has its GTK blocks (%d)" % len(blocks))
    for start, body in blocks:
        at, missing = 0, None
        for line in body:
            try:
                at = source.index(line, at) + 1
            except ValueError:
                missing = line
                break
        check(missing is None, "the host holds the README's GTK block at line %d%s"
              % (start, "" if missing is None else " (not in order or not there: %s)" % missing))


class Screen:
    """An X server of its own (the display number Xvfb picks) and the host's window on it."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("no X server could start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.window = None

    def xdo(self, *arguments):
        done = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True, timeout=WAIT)
        if done.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(arguments), done.stderr.strip()))
        return done.stdout

    def find(self):
        self.window = self.xdo("search", "--sync", "--onlyvisible", "--name", TITLE).split()[0]
        self.xdo("windowfocus", "--sync", self.window)

    def click(self, place):
        self.xdo("mousemove", "--window", self.window, str(place[0]), str(place[1]), "click", "1")

    def pixels(self):
        """The window's pixels as X shows them: (width, height, RGB bytes)."""
        ppm = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.env,
                             capture_output=True, timeout=WAIT, check=True).stdout
        head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        return int(head.group(1)), int(head.group(2)), ppm[head.end():]

    def save(self, path):
        width, height, rgb = self.pixels()
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)

    def stop(self):
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()


def pixel(shot, x, y):
    width, _, rgb = shot
    return tuple(rgb[3 * (y * width + x):3 * (y * width + x) + 3])


def near(colour, wanted, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


class Host:
    def __init__(self, env):
        self.log = open(os.path.join(WORK, "host.log"), "w")
        self.process = subprocess.Popen([HOST, "--store", os.path.join(WORK, "store")], env=env, cwd=WORK,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True,
                                        bufsize=1)
        self.lines = queue.Queue()
        self.presses = queue.Queue()  # "host press X Y": the host's own widgets took a press
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            (self.presses if line.startswith("host press ") else self.lines).put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, pattern, seconds=WAIT):
        """The first line matching the pattern; earlier lines are dropped."""
        end = time.monotonic() + seconds
        while True:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                raise TimeoutError("no line like " + pattern)
            if line is None:
                raise RuntimeError("the host ended")
            match = re.match(pattern, line)
            if match:
                return match

    def ask(self, command, answer):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.expect(answer)

    def at_rest(self):
        return self.ask("animating", r"animating ([01])").group(1) == "0"

    def where(self, command, name):
        """The centre of a shown view once nothing moves and it stands still between two looks, so a click lands
        where it was seen."""
        seen = []

        def steady():
            if not self.at_rest():
                return False
            match = self.ask(command + " " + name, r"(at|moving|none) \S+ ?(.*)")
            seen.append(tuple(map(int, match.group(2).split())) if match.group(1) == "at" else None)
            return len(seen) > 1 and seen[-1] is not None and seen[-1] == seen[-2] and self.at_rest()

        until(steady, "%s %s never showed at rest" % (command, name))
        x, y, w, h = seen[-1]
        return x + w // 2, y + h // 2

    def text(self, name):
        match = self.ask("text " + name, r"(text|none) \S+ ?(.*)")
        return match.group(2) if match.group(1) == "text" else None


def drawn_after(screen, act, what):
    """Acts, then watches only the X window (the host is asked nothing, so nothing else wakes its loop) until its
    pixels change."""
    before = screen.pixels()
    act()
    check(wait_for(lambda: screen.pixels() != before), what)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    check_in_step()
    started = time.monotonic()
    screen = Screen()
    host = None
    try:
        env = dict(screen.env, XDG_DATA_HOME=os.path.join(WORK, "data"), XDG_CONFIG_HOME=os.path.join(WORK, "config"),
                   GTK_IM_MODULE="gtk-im-context-simple", NO_AT_BRIDGE="1")
        host = Host(env)
        host.expect(r"started 1")
        screen.find()
        button = host.where("where", "velk.floatingButton.button")

        # What X shows is the agent's snapshot over the host's own widget.
        agent = os.path.join(WORK, "agent.png")
        shown = os.path.join(WORK, "x-window.ppm")
        differences = []

        def x_shows_snapshot():
            screen.save(shown)
            host.ask("snapshot " + agent, r"saved ")
            compare = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%", shown, agent, "null:"],
                                     capture_output=True, text=True)
            differences.append(compare.stderr.strip())
            return differences[-1].split(" ")[0] == "0"

        check(wait_for(x_shows_snapshot, 20), "the X window shows the agent's snapshot (%s pixels differ)"
              % differences[-1:])
        check(near(pixel(screen.pixels(), 4, 4), HEADER), "the host's own header is on screen")

        # A press where the agent shows nothing goes to the host's widgets.
        empty = (195, 300) if abs(button[1] - 300) > 80 else (195, 600)
        screen.click(empty)
        check(host.presses.get(timeout=WAIT) == "host press %d %d" % empty,
              "a press beside the agent's views reaches the host's own widgets")

        # A shorter, wider window: the host's picture follows it (a stale one would be stretched to 45 points).
        screen.xdo("windowsize", screen.window, "480", "600")
        until(lambda: float(host.ask("size", r"size (\S+) (\S+)").group(1)) == 480,
              "the agent's window never took the new size")
        button = host.where("where", "velk.floatingButton.button")
        check(wait_for(x_shows_snapshot, 20), "after the resize the X window shows the agent's snapshot (%s pixels "
              "differ)" % differences[-1:])
        shot = screen.pixels()
        check(shot[:2] == (480, 600) and near(pixel(shot, 475, 60), HEADER) and not near(pixel(shot, 4, 66), HEADER),
              "the host's own picture follows the resize")

        # The form, through the button and the chooser; presses on the agent's views stay the agent's.
        screen.click(button)
        screen.click(host.where("where", "velk.chooser.feature"))
        screen.click(host.where("where-input", "velk.form.comment"))
        comment = host.where("where-input", "velk.form.comment")
        check(host.presses.empty(), "presses on the agent's views stay the agent's")

        drawn_after(screen, lambda: screen.xdo("type", "--delay", "20", "Hello"), "typed text is drawn")
        until(lambda: host.text("velk.form.comment") == "Hello", "the comment never took the typing")
        drawn_after(screen, lambda: screen.xdo("key", "BackSpace"), "a key is drawn")
        until(lambda: host.text("velk.form.comment") == "Hell", "the comment never took the key")

        offset = lambda: float(host.ask("offset velk.form.comment", r"offset \S+ (\S+)").group(1))
        top = offset()
        screen.xdo("mousemove", "--window", screen.window, str(comment[0]), str(comment[1]))
        wheel, sign = ("4", -1) if top > 20 else ("5", 1)
        drawn_after(screen, lambda: screen.xdo("click", "--repeat", "3", "--delay", "20", wheel), "the wheel is drawn")
        check(sign * (offset() - top) > 20, "the wheel scrolls the form (offset %.0f -> %.0f)" % (top, offset()))

        host.ask("quit", r"bye")
        host.process.wait(timeout=WAIT)
        print("the host's run took %.1f s" % (time.monotonic() - started))
    except Exception as error:  # a wait that never ended: say it, with what the host showed then
        check(False, "the run went on: %s" % error)
        if host and host.process.poll() is None:
            try:
                host.ask("snapshot " + os.path.join(WORK, "failure.png"), r"(un)?saved ")
                print("what the host showed then: " + os.path.join(WORK, "failure.png"))
            except Exception:
                pass
    finally:
        if host and host.process.poll() is None:
            host.process.kill()
        screen.stop()
    if failures:
        print(open(os.path.join(WORK, "host.log")).read()[-4000:])
    print("GTK host: " + ("%d checks failed" % len(failures) if failures else "every check passed"))
    return 1 if failures else 0


sys.exit(main())
