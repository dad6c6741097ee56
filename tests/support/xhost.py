"""A host in an X server of its own (Xvfb), driven only by X events (xdotool) and asked through its test channel
(lines on its standard input and output) where the agent's views are. Shared by the tests of the SDL and GTK hosts."""
import os
import queue
import re
import subprocess
import threading
import time

WAIT = 60  # seconds any one thing may take on a loaded machine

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
    """Polls the condition; a run where it never holds stops there, saying what did not happen."""
    if not wait_for(condition, seconds):
        raise TimeoutError(what)


def run(*command, env=None):
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=WAIT)
    if done.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(command), done.stderr.strip() or "exit %d" % done.returncode))
    return done.stdout


def decoded(ppm):
    """A PPM's (width, height, RGB bytes)."""
    head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    return int(head.group(1)), int(head.group(2)), ppm[head.end():]


def picture(path):
    """An image file's pixels, as (width, height, RGB bytes)."""
    return decoded(subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, timeout=WAIT,
                                  check=True).stdout)


def pixel(shot, x, y):
    width, _, rgb = shot
    return tuple(rgb[3 * (y * width + x):3 * (y * width + x) + 3])


def near(colour, wanted, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


class Screen:
    """An X server of its own (the display number Xvfb picks) and the host's window on it."""

    def __init__(self):
        read, write = os.pipe()
        # No reset when the last client leaves: keys bound by xmodmap stay bound.
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            self.stop()
            raise RuntimeError("no X server could start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.window = None

    def xdo(self, *arguments):
        return run("xdotool", *arguments, env=self.env)

    def find(self, title):
        self.window = self.xdo("search", "--sync", "--onlyvisible", "--name", title).split()[0]
        self.xdo("windowfocus", "--sync", self.window)

    def click(self, place):
        self.xdo("mousemove", "--window", self.window, str(place[0]), str(place[1]), "click", "1")

    def pixels(self):
        """The window's pixels as X shows them: (width, height, RGB bytes)."""
        return decoded(subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.env,
                                      capture_output=True, timeout=WAIT, check=True).stdout)

    def save(self, path):
        """The window's pixels as a PPM file."""
        width, height, rgb = self.pixels()
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)

    def stop(self):
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()


class Host:
    """The host's process, its documents and settings in the work folder, and its test channel."""

    def __init__(self, command, screen, work, env=None, cwd=None):
        self.log_path = os.path.join(work, "host.log")
        self.log = open(self.log_path, "w")
        env = dict(screen.env, XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"),
                   **(env or {}))
        self.process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.presses = queue.Queue()  # "host press X Y": the host's own widgets took a press
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            (self.presses if line.startswith("host press ") else self.lines).put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, pattern, seconds=WAIT):
        """The first line matching the pattern, kept whole in `last`; earlier lines are dropped."""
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
                self.last = line
                return match

    def ask(self, command, answer):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.expect(answer)

    def at_rest(self):
        return self.ask("animating", r"animating ([01])").group(1) == "0"

    def settle(self, what):
        """Waits until nothing in the agent's window moves."""
        until(self.at_rest, what + " never came to rest")

    def where(self, command, name, seconds=WAIT, optional=False, still=False):
        """The centre and size of a shown view once it is at rest, waiting for it to show and settle; none (when
        optional) if it never shows. At rest: no animation moves it (a form sliding in), two asks in a row find it
        at the same place (its form is laid out), its centre is on the window and, when `still`, nothing else in
        the window moves. A loaded machine answers while such things are still under way: a click there would
        miss, or fall outside the window."""
        end = time.monotonic() + seconds
        previous = None
        while True:
            match = self.ask(command + " " + name, r"(at|moving|none) ")
            place = None
            if match.group(1) != "none":
                x, y, w, h = map(int, self.last.split()[-4:])
                place = (x + w // 2, y + h // 2, w, h)
                if (match.group(1) == "at" and place == previous and place[0] >= 0 and place[1] >= 0
                        and (not still or self.at_rest())):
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
            time.sleep(0.05)

    def shows(self, command, name):
        return self.ask(command + " " + name, r"(at|moving|none) ").group(1) != "none"

    def text(self, name):
        match = self.ask("text " + name, r"(text|none) \S+ ?(.*)")
        return match.group(2) if match.group(1) == "text" else None

    def offset(self, name):
        """The content offset of the scroll view around the view."""
        return float(self.ask("offset " + name, r"offset \S+ (\S+)").group(1))

    def width(self):
        """The agent's window's width in points."""
        return float(self.ask("size", r"size (\S+) (\S+)").group(1))

    def redraws(self):
        return int(self.ask("redraws", r"redraws (\d+)").group(1))


def shows_snapshot(screen, host, folder, differences):
    """Whether X shows the frame the agent last presented; the pixels that differ are added to `differences`."""
    shown, agent = os.path.join(folder, "x-window.ppm"), os.path.join(folder, "agent.png")
    screen.save(shown)
    host.ask("snapshot " + agent, r"saved ")
    compare = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%", shown, agent, "null:"], capture_output=True,
                             text=True)
    differences.append(compare.stderr.strip())
    return differences[-1].split(" ")[0] == "0"


def play(title, work, scenario):
    """Runs scenario(screen, start) on a fresh X server, where start(command, env=, cwd=) starts the host; a wait
    that never ends fails the run with what the host showed then. Prints the outcome and returns the exit code."""
    screen = Screen()
    hosts = []

    def start(command, **options):
        hosts.append(Host(command, screen, work, **options))
        return hosts[-1]

    try:
        scenario(screen, start)
    except Exception as error:
        check(False, "the run went on: %s" % error)
        if hosts and hosts[-1].process.poll() is None:
            try:
                hosts[-1].ask("snapshot " + os.path.join(work, "failure.png"), r"(un)?saved ")
                print("what the host showed then: " + os.path.join(work, "failure.png"))
            except Exception:
                pass
    finally:
        for host in hosts:
            if host.process.poll() is None:
                host.process.kill()
                host.process.wait()
        screen.stop()
    if failures and hosts:
        print(open(hosts[-1].log_path).read()[-4000:])
    print(title + ": " + ("%d checks failed" % len(failures) if failures else "every check passed"))
    return 1 if failures else 0
