#!/usr/bin/env python3
"""The SDL host in a real X window (Xvfb), driven only by X events (xdotool), as a person uses it: the floating
button, a kind's card, typing with the keyboard, the wheel, a resize, the form's screenshot action, a file from the
host's dialog, submit; then the local server's records are read back.

usage: DesktopHostTest.py <velk-sdl-host> <work folder>
"""
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time
import json

HOST, WORK = sys.argv[1], sys.argv[2]
WAIT = 60  # seconds any one thing may take on a slow machine
COMMENT = "Crash when saving a café note"  # one non-ASCII character, typed through the keyboard
EMAIL = "ada@example.com"
FILE_BYTES = b"Steps to reproduce:\n1. Open a note\n2. Save it\n"
HEADER = (0xC0, 0x30, 0x8A)  # the host's own header colour (NotesScene::kHeader)

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def run(*command, env=None):
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=WAIT)
    if done.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(command), done.stderr.strip() or "exit %d" % done.returncode))
    return done.stdout


class Host:
    def __init__(self, env, pick_folder, store):
        self.log = open(os.path.join(WORK, "host.log"), "w")
        self.process = subprocess.Popen([HOST, "--pick-folder", pick_folder, "--store", store], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log,
                                        text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, pattern, seconds=WAIT):
        """The first line matching the pattern, kept whole in `last`; earlier lines are dropped."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                raise RuntimeError("the host ended")
            match = re.match(pattern, line)
            if match:
                self.last = line
                return match
        raise TimeoutError("no line like " + pattern)

    def ask(self, command, answer):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.expect(answer)

    def where(self, command, name, seconds=WAIT, optional=False):
        """The centre and size of a shown view once it is at rest, waiting for it to show and settle; none (when
        optional) if it never shows. At rest: no animation moves it (a form sliding in), two asks in a row find it
        at the same place (its form is laid out), and its centre is on the window. A loaded machine answers while
        such things are still under way: a click there would miss, or fall outside the window."""
        end = time.monotonic() + seconds
        previous = None
        while True:
            match = self.ask(command + " " + name, r"(at|moving|none) ")
            place = None
            if match.group(1) != "none":
                x, y, w, h = map(int, self.last.split()[-4:])
                place = (x + w // 2, y + h // 2, w, h)
                if match.group(1) == "at" and place == previous and place[0] >= 0 and place[1] >= 0:
                    return place
            previous = place if match.group(1) == "at" else None
            if time.monotonic() > end:
                if place is None:
                    if optional:
                        return None
                    raise TimeoutError("%s %s never showed" % (command, name))
                # A view that shows has the usual time to come to rest.
                if time.monotonic() > end + WAIT:
                    raise TimeoutError("%s %s never came to rest on the window (last at %s)" % (command, name, place))
            time.sleep(0.1)

    def shows(self, command, name):
        return self.ask(command + " " + name, r"(at|moving|none) ").group(1) != "none"

    def redraws(self):
        return int(self.ask("redraws", r"redraws (\d+)").group(1))

    def settle(self, what):
        """Waits until nothing in the agent's window moves."""
        until(lambda: self.ask("animating", r"animating ([01])").group(1) == "0", what + " never came to rest")


class Screen:
    """The X server and the host's window on it."""

    def __init__(self):
        self.xvfb = None
        for number in range(80, 200):
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            self.xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-noreset", "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
            self.env = dict(os.environ, DISPLAY=":%d" % number)
            if wait_for(self.answers, 20) and self.xvfb.poll() is None:
                break
            self.stop()
            self.xvfb = None
        if not self.xvfb:
            raise RuntimeError("no X server could start")
        # A key of its own for "é": xdotool otherwise binds a spare key for each such letter and unbinds it straight
        # after, and a host that reads the key late (a loaded machine) finds it unbound and types nothing. The server
        # keeps it because it does not reset when xmodmap disconnects.
        spare = next(fields[1] for fields in map(str.split, run("xmodmap", "-pke", env=self.env).splitlines())
                     if len(fields) == 3 and int(fields[1]) > 8)
        run("xmodmap", "-e", "keycode %s = eacute Eacute" % spare, env=self.env)
        self.window = None

    def answers(self):
        """Whether the X server takes connections (it died when it could not have its display)."""
        if self.xvfb.poll() is not None:
            return True
        return subprocess.run(["xdotool", "getmouselocation"], env=self.env, capture_output=True).returncode == 0

    def find(self):
        self.window = run("xdotool", "search", "--sync", "--name", "VelkAgent SDL host", env=self.env).split()[0]
        run("xdotool", "windowfocus", "--sync", self.window, env=self.env)

    def xdo(self, *arguments):
        run("xdotool", *arguments, env=self.env)

    def click(self, place):
        x, y = place[0], place[1]
        self.xdo("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def type(self, text):
        self.xdo("type", "--delay", "30", "--window", self.window, text)

    def capture(self, path):
        run("import", "-window", self.window, path, env=self.env)

    def stop(self):
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()


def pixel(path, x, y):
    at = "p{%d,%d}" % (x, y)
    text = run("convert", path, "-format", " ".join("%[fx:int(255*" + at + "." + c + ")]" for c in "rgb"), "info:")
    return tuple(int(v) for v in text.split())


def near(colour, wanted, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def records(store):
    folder = os.path.join(store, "records")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def stored_files(folder):
    return [os.path.join(top, name) for top, _, names in os.walk(folder) for name in names]


def wait_for(condition, seconds=WAIT):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return False


def until(condition, what, seconds=WAIT):
    """Polls the condition; a run where it never holds stops there, saying what did not happen."""
    if not wait_for(condition, seconds):
        raise TimeoutError(what)


def fill_feature(host, screen, category_text="New screen"):
    """Opens the feature form through the chooser and fills the e-mail, category and comment by keyboard."""
    screen.click(host.where("where", "velk.floatingButton.button"))
    screen.click(host.where("where", "velk.chooser.feature"))
    email = host.where("where-input", "velk.form.email", seconds=5, optional=True)
    if email:
        screen.click(email)
        screen.xdo("key", "--window", screen.window, "ctrl+a", "BackSpace")
        screen.type(EMAIL)
    screen.click(host.where("where", "velk.singleSelect.field"))
    check(host.where("where-text", category_text, optional=True) is not None, "the category list shows " + category_text)
    screen.click(host.where("where-text", category_text))
    until(lambda: not host.shows("where", "velk.popup"), "the category list never slid away")
    screen.click(host.where("where-input", "velk.form.comment"))
    screen.type(COMMENT)
    screen.xdo("key", "--window", screen.window, "Escape")


def submit_and_leave(host, screen, store, before):
    screen.click(host.where("where", "velk.form.submit"))
    stored = wait_for(lambda: len(records(store)) > before)
    skip = host.where("where", "velk.thanks.skip", seconds=10, optional=True)
    # The thank-you view takes taps two seconds after it shows: skip is tapped again until it goes.
    end = time.monotonic() + WAIT
    while skip:
        if time.monotonic() > end:
            raise TimeoutError("the thank-you view never went on a tap on skip")
        screen.click(skip)
        wait_for(lambda: not host.shows("where", "velk.thanks.skip"), 1)
        skip = host.where("where", "velk.thanks.skip", seconds=0, optional=True)
    host.settle("the thank-you view's leaving")
    return stored


def main():
    if os.path.exists(WORK):
        shutil.rmtree(WORK)
    os.makedirs(WORK)
    picks = os.path.join(WORK, "picks")
    os.makedirs(picks)
    with open(os.path.join(picks, "steps.txt"), "wb") as f:
        f.write(FILE_BYTES)
    store = os.path.join(WORK, "store")
    screen = Screen()
    host = None
    try:
        # The host's documents and settings stay in the test's folder.
        env = dict(screen.env, XDG_DATA_HOME=os.path.join(WORK, "data"), XDG_CONFIG_HOME=os.path.join(WORK, "config"))
        host = Host(env, picks, store)
        host.expect(r"started 1")
        screen.find()
        button = host.where("where", "velk.floatingButton.button", optional=True)
        check(button is not None, "the floating button shows")

        # What X shows is what the agent drew over the host's screen, once X has the last frame.
        host.settle("the floating button")
        differences = []

        def x_shows_snapshot():
            x_picture, agent_picture = os.path.join(WORK, "x-window.png"), os.path.join(WORK, "agent.png")
            screen.capture(x_picture)
            host.ask("snapshot " + agent_picture, r"saved ")
            compare = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%", x_picture, agent_picture, "null:"],
                                     capture_output=True, text=True)
            differences.append(compare.stderr.strip())
            return differences[-1].split(" ")[0] == "0"

        check(wait_for(x_shows_snapshot, 10), "the X window shows the agent's own snapshot (" + differences[-1]
              + " pixels differ)")
        check(near(pixel(os.path.join(WORK, "x-window.png"), 4, 4), HEADER), "the host's own header is on screen")

        # One slide: the chooser comes in over several frames.
        before = host.redraws()
        screen.click(button)
        check(host.where("where", "velk.chooser.feature", optional=True) is not None, "the button opens the chooser")
        host.settle("the chooser's slide")
        slide = host.redraws() - before
        check(slide > 1, "the chooser's slide is drawn in %d frames" % slide)
        screen.click(host.where("where", "velk.chooser.close"))
        until(lambda: not host.shows("where", "velk.chooser.feature"), "the chooser never closed")

        # Report one: typed, scrolled, resized, with a screenshot through the form's action.
        fill_feature(host, screen)
        # A wider, shorter window: the form lays out again, and its fields no longer all fit, so the wheel scrolls.
        width_before = host.where("where", "velk.form.submit")[2]
        screen.xdo("windowsize", screen.window, "480", "600")
        resized = wait_for(lambda: host.ask("size", r"size (\S+) (\S+)").group(1).startswith("480"))
        check(resized, "the agent's window takes the new size")
        widths = []
        check(wait_for(lambda: widths.append(host.where("where", "velk.form.submit")[2]) or widths[-1] > width_before + 60),
              "the form lays out again to the wider window (submit %d -> %s pixels wide)" % (width_before, widths[-1:]))
        offset = lambda: float(host.ask("offset velk.form.comment", r"offset \S+ (\S+)").group(1))
        top = offset()
        comment = host.where("where", "velk.form.comment")
        screen.xdo("mousemove", "--window", screen.window, str(comment[0]), str(comment[1]))
        # Towards the top when the form stands scrolled (to the comment), else towards the end.
        button, sign = ("4", -1) if top > 20 else ("5", 1)
        for _ in range(3):
            screen.xdo("click", button)
        offsets = []
        scrolled = wait_for(lambda: offsets.append(offset()) or sign * (offsets[-1] - top) > 20)
        check(scrolled, "the wheel scrolls the form (offset %.0f -> %s)" % (top, offsets[-1:]))
        # Back to the phone's size, where the thank-you view's actions fit.
        screen.xdo("windowsize", screen.window, "390", "844")
        check(wait_for(lambda: host.ask("size", r"size (\S+) (\S+)").group(1).startswith("390")),
              "the window goes back to its first size")

        shot = host.where("where-text", "SCREENSHOT", optional=True)
        check(shot is not None, "the form offers a screenshot")
        screen.click(shot)
        screen.click(host.where("where", "velk.screenshotPrompt.take"))
        check(host.where("where", "velk.attachment.screenshot", optional=True) is not None, "the screenshot is attached")
        count = len(records(store))
        check(submit_and_leave(host, screen, store, count), "the first report is stored")

        folder = os.path.join(store, "records", records(store)[-1])
        record = json.load(open(os.path.join(folder, "record.json")))
        check(record.get("feedbackComments", {}).get("generalComment") == COMMENT,
              "the stored comment is as typed: " + repr(record.get("feedbackComments", {}).get("generalComment")))
        check(record.get("userName") == EMAIL, "the stored e-mail is as typed")
        jpegs = [f for f in stored_files(folder) if f.endswith(".jpg")]
        check(len(jpegs) == 1, "the record holds the screenshot")
        if jpegs:
            picture = jpegs[0]
            check(near(pixel(picture, 6, 6), HEADER, 40), "the screenshot holds the host's own drawing")

        # Report two: a file from the host's dialog.
        fill_feature(host, screen)
        attach = host.where("where-text", "ATTACH FILE", optional=True)
        check(attach is not None, "the form offers a file")
        screen.click(attach)
        screen.click(host.where("where-text", "Choose From Files"))
        host.expect(r"dialog .*steps\.txt")
        until(lambda: host.shows("where", "velk.attachment.delete")
              and not host.shows("where-text", "Choose From Files"), "the picked file never showed on the form")
        host.settle("the form with the picked file")
        count = len(records(store))
        check(submit_and_leave(host, screen, store, count), "the second report is stored")
        folder = os.path.join(store, "records", records(store)[-1])
        held = [f for f in stored_files(folder) if open(f, "rb").read() == FILE_BYTES]
        check(len(held) == 1, "the record holds the picked file byte for byte")
        host.ask("quit", r"bye")
        host.process.wait(timeout=WAIT)
    except Exception as error:  # a wait that never ended: report it with what the host said and showed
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
    print("desktop host: " + ("%d checks failed" % len(failures) if failures else "every check passed"))
    return 1 if failures else 0


sys.exit(main())
