#!/usr/bin/env python3
"""The README's GTK 3 host in a real X window (Xvfb), driven only by X events (xdotool): its source holds the README's
GTK blocks word for word; a press where the agent shows nothing reaches the host's own widgets; the floating button
and the chooser open the form; typed text, a key and the wheel are drawn on the X window with no other event to wake
GLib's loop (the test asks the host nothing meanwhile); after a resize the host's own picture follows the new size;
a paste from another program's clipboard, read in a nested GLib loop that turns the agent's and draws, lands once;
the screenshot a report uploads shows the window's background behind the host's widgets as X shows it, not black.
Every click waits until what it aims at stands still.

usage: GtkHostTest.py <velk-gtk-host> <host's main.cpp> <README.md> <work folder>
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xhost import WAIT, check, near, picture, pixel, play, shows_snapshot, until, wait_for  # noqa: E402

HOST, SOURCE, README, WORK = sys.argv[1:5]
HEADER = (0xC0, 0x30, 0x8A)  # the host's own header, 64 points tall
# Where the window's background shows behind the host's widgets: beside a label's text, and below them all.
BACKGROUND = {"beside a label": (300, 84), "below the widgets": (120, 560)}
PASTED = " and more"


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


def drawn_after(screen, act, what):
    """Acts, then watches only the X window (the host is asked nothing, so nothing else wakes its loop) until its
    pixels change."""
    before = screen.pixels()
    act()
    check(wait_for(lambda: screen.pixels() != before), what)


def scenario(screen, start):
    started = time.monotonic()
    host = start([HOST, "--store", os.path.join(WORK, "store")], cwd=WORK,
                 env=dict(GTK_IM_MODULE="gtk-im-context-simple", NO_AT_BRIDGE="1"))
    host.expect(r"started 1")
    screen.find("VelkAgent GTK host")
    button = host.where("where", "velk.floatingButton.button", still=True)

    # What X shows is the agent's snapshot over the host's own widget.
    differences = []
    check(wait_for(lambda: shows_snapshot(screen, host, WORK, differences), 20),
          "the X window shows the agent's snapshot (%s pixels differ)" % differences[-1:])
    shown = screen.pixels()
    check(near(pixel(shown, 4, 4), HEADER), "the host's own header is on screen")
    background = {where: pixel(shown, *place) for where, place in BACKGROUND.items()}

    # A press where the agent shows nothing goes to the host's widgets.
    empty = (195, 300) if abs(button[1] - 300) > 80 else (195, 600)
    screen.click(empty)
    check(host.presses.get(timeout=WAIT) == "host press %d %d" % empty,
          "a press beside the agent's views reaches the host's own widgets")

    # A shorter, wider window: the host's picture follows it (a stale one would be stretched to 45 points).
    screen.xdo("windowsize", screen.window, "480", "600")
    until(lambda: host.width() == 480, "the agent's window never took the new size")
    button = host.where("where", "velk.floatingButton.button", still=True)
    check(wait_for(lambda: shows_snapshot(screen, host, WORK, differences), 20),
          "after the resize the X window shows the agent's snapshot (%s pixels differ)" % differences[-1:])
    shot = screen.pixels()
    check(shot[:2] == (480, 600) and near(pixel(shot, 475, 60), HEADER) and not near(pixel(shot, 4, 66), HEADER),
          "the host's own picture follows the resize")

    # The form, through the button and the chooser; presses on the agent's views stay the agent's.
    screen.click(button)
    screen.click(host.where("where", "velk.chooser.feature", still=True))
    screen.click(host.where("where-input", "velk.form.comment", still=True))
    comment = host.where("where-input", "velk.form.comment", still=True)
    check(host.presses.empty(), "presses on the agent's views stay the agent's")

    drawn_after(screen, lambda: screen.xdo("type", "--delay", "20", "Hello"), "typed text is drawn")
    until(lambda: host.text("velk.form.comment") == "Hello", "the comment never took the typing")
    drawn_after(screen, lambda: screen.xdo("key", "BackSpace"), "a key is drawn")
    until(lambda: host.text("velk.form.comment") == "Hell", "the comment never took the key")

    top = host.offset("velk.form.comment")
    screen.xdo("mousemove", "--window", screen.window, str(comment[0]), str(comment[1]))
    wheel, sign = ("4", -1) if top > 20 else ("5", 1)
    drawn_after(screen, lambda: screen.xdo("click", "--repeat", "3", "--delay", "20", wheel), "the wheel is drawn")
    scrolled = host.offset("velk.form.comment")
    check(sign * (scrolled - top) > 20, "the wheel scrolls the form (offset %.0f -> %.0f)" % (top, scrolled))

    # Another program's clipboard: GTK waits for its answer in a nested loop, which turns the agent's and draws.
    owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], env=screen.env, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        owner.communicate(PASTED.encode(), timeout=1)
    except subprocess.TimeoutExpired:
        pass  # it serves the clipboard until it is ended
    try:
        drawn_after(screen, lambda: screen.xdo("key", "ctrl+v"), "a paste is drawn")
        until(lambda: host.text("velk.form.comment") == "Hell" + PASTED, "the comment never took the paste")
    finally:
        owner.kill()
        owner.wait()
    check(host.text("velk.form.comment") == "Hell" + PASTED, "the paste lands once")

    # A report with a screenshot of the host's widgets, back at the window's first size.
    screen.xdo("windowsize", screen.window, "390", "844")
    until(lambda: host.width() == 390, "the agent's window never took its first size back")
    screen.click(host.where("where-text", "SCREENSHOT", still=True))
    screen.click(host.where("where", "velk.screenshotPrompt.take", still=True))
    host.where("where", "velk.attachment.screenshot", still=True)
    screen.click(host.where("where", "velk.singleSelect.field", still=True))
    screen.click(host.where("where-text", "New screen", still=True))
    until(lambda: not host.shows("where", "velk.popup"), "the category list never slid away")
    screen.click(host.where("where", "velk.form.submit", still=True))
    shots = []
    until(lambda: shots.extend(glob.glob(os.path.join(WORK, "store", "records", "*", "**", "*.jpg"), recursive=True))
          or shots, "no report with a screenshot was stored")
    uploaded = picture(shots[0])
    for where, place in BACKGROUND.items():
        stored = pixel(uploaded, *place)
        check(not near(stored, (0, 0, 0), 60) and near(stored, background[where], 8),
              "the screenshot shows the window's background %s: %s, X shows %s" % (where, stored, background[where]))

    host.ask("quit", r"bye")
    host.process.wait(timeout=WAIT)
    print("the host's run took %.1f s" % (time.monotonic() - started))


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
check_in_step()
sys.exit(play("GTK host", WORK, scenario))
