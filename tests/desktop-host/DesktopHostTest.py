#!/usr/bin/env python3
"""The SDL host in a real X window (Xvfb), driven only by X events (xdotool), as a person uses it: the floating
button, a kind's card, typing with the keyboard, the wheel, a resize, the form's screenshot action, a file from the
host's dialog, submit; then the local server's records are read back.

usage: DesktopHostTest.py <velk-sdl-host> <work folder>
"""
import json
import os
import shutil
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xhost import WAIT, check, near, picture, pixel, play, run, shows_snapshot, until, wait_for  # noqa: E402

HOST, WORK = sys.argv[1], sys.argv[2]
COMMENT = "Crash when saving a café note"  # one non-ASCII character, typed through the keyboard
EMAIL = "ada@example.com"
FILE_BYTES = b"Steps to reproduce:\n1. Open a note\n2. Save it\n"
HEADER = (0xC0, 0x30, 0x8A)  # the host's own header colour (NotesScene::kHeader)


def bind_eacute(screen):
    """A key of its own for "é": xdotool otherwise binds a spare key for each such letter and unbinds it straight
    after, and a host that reads the key late (a loaded machine) finds it unbound and types nothing. The server
    keeps it because it does not reset when xmodmap disconnects."""
    spare = next(fields[1] for fields in map(str.split, run("xmodmap", "-pke", env=screen.env).splitlines())
                 if len(fields) == 3 and int(fields[1]) > 8)
    run("xmodmap", "-e", "keycode %s = eacute Eacute" % spare, env=screen.env)


def type_text(screen, text):
    screen.xdo("type", "--delay", "30", "--window", screen.window, text)


def records(store):
    folder = os.path.join(store, "records")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def stored_files(folder):
    return [os.path.join(top, name) for top, _, names in os.walk(folder) for name in names]


def fill_feature(host, screen, category_text="New screen"):
    """Opens the feature form through the chooser and fills the e-mail, category and comment by keyboard."""
    screen.click(host.where("where", "velk.floatingButton.button"))
    screen.click(host.where("where", "velk.chooser.feature"))
    email = host.where("where-input", "velk.form.email", seconds=5, optional=True)
    if email:
        screen.click(email)
        screen.xdo("key", "--window", screen.window, "ctrl+a", "BackSpace")
        type_text(screen, EMAIL)
    screen.click(host.where("where", "velk.singleSelect.field"))
    check(host.where("where-text", category_text, optional=True) is not None, "the category list shows " + category_text)
    screen.click(host.where("where-text", category_text))
    until(lambda: not host.shows("where", "velk.popup"), "the category list never slid away")
    screen.click(host.where("where-input", "velk.form.comment"))
    type_text(screen, COMMENT)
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


def scenario(screen, start):
    picks = os.path.join(WORK, "picks")
    os.makedirs(picks)
    with open(os.path.join(picks, "steps.txt"), "wb") as f:
        f.write(FILE_BYTES)
    store = os.path.join(WORK, "store")
    bind_eacute(screen)
    host = start([HOST, "--pick-folder", picks, "--store", store])
    host.expect(r"started 1")
    screen.find("VelkAgent SDL host")
    button = host.where("where", "velk.floatingButton.button", optional=True)
    check(button is not None, "the floating button shows")

    # What X shows is what the agent drew over the host's screen, once X has the last frame.
    host.settle("the floating button")
    differences = []
    check(wait_for(lambda: shows_snapshot(screen, host, WORK, differences), 10),
          "the X window shows the agent's own snapshot (" + differences[-1] + " pixels differ)")
    check(near(pixel(screen.pixels(), 4, 4), HEADER), "the host's own header is on screen")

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
    check(wait_for(lambda: host.width() == 480), "the agent's window takes the new size")
    widths = []
    check(wait_for(lambda: widths.append(host.where("where", "velk.form.submit")[2]) or widths[-1] > width_before + 60),
          "the form lays out again to the wider window (submit %d -> %s pixels wide)" % (width_before, widths[-1:]))
    top = host.offset("velk.form.comment")
    comment = host.where("where", "velk.form.comment")
    screen.xdo("mousemove", "--window", screen.window, str(comment[0]), str(comment[1]))
    # Towards the top when the form stands scrolled (to the comment), else towards the end.
    button, sign = ("4", -1) if top > 20 else ("5", 1)
    for _ in range(3):
        screen.xdo("click", button)
    offsets = []
    scrolled = wait_for(lambda: offsets.append(host.offset("velk.form.comment")) or sign * (offsets[-1] - top) > 20)
    check(scrolled, "the wheel scrolls the form (offset %.0f -> %s)" % (top, offsets[-1:]))
    # Back to the phone's size, where the thank-you view's actions fit.
    screen.xdo("windowsize", screen.window, "390", "844")
    check(wait_for(lambda: host.width() == 390), "the window goes back to its first size")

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
        check(near(pixel(picture(jpegs[0]), 6, 6), HEADER, 40), "the screenshot holds the host's own drawing")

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


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
sys.exit(play("desktop host", WORK, scenario))
