#!/usr/bin/env python3
"""The layout benchmark's form solved by the kiwi solver: the same views and constraints as LayoutBench.cpp (a
window, its content view, rows of a title, a field and a hint), the labels' content sizes held at the same
priorities. Prints the median processor microseconds of a full solve and of a solve after the first row's
top constant changes.

Usage: KiwiLayout.py VIEW_COUNT RUNS
"""
import statistics
import sys
import time

import kiwisolver as kiwi

ROW_HEIGHT = 18 + 6 + 44 + 4 + 14 + 12
HUGGING, COMPRESSION = 250, 750


def strength(priority):
    return "required" if priority >= 1000 else kiwi.strength.create(0, priority, 0)


class Box:
    def __init__(self):
        self.left, self.top, self.width, self.height = (kiwi.Variable() for _ in range(4))

    @property
    def right(self):
        return self.left + self.width

    @property
    def bottom(self):
        return self.top + self.height

    @property
    def center_x(self):
        return self.left + self.width / 2


def content_size(box, width, height):
    return [
        (box.width <= width) | strength(HUGGING), (box.width >= width) | strength(COMPRESSION),
        (box.height <= height) | strength(HUGGING), (box.height >= height) | strength(COMPRESSION),
    ]


def form(view_count):
    """The constraints, and the first row's top with a function making it anew with another constant."""
    rows = (view_count - 2) // 4
    window, content = Box(), Box()
    constraints = [window.left == 0, window.top == 0, window.width == 390, window.height == 16 + rows * ROW_HEIGHT + 40]
    constraints += [content.top == window.top, content.left == window.left + 20, content.right == window.right - 20,
                    content.bottom <= window.bottom]
    previous = None
    first_top = None
    for _ in range(rows):
        row, title, field, hint = Box(), Box(), Box(), Box()
        if previous is None:
            first_top = lambda constant, row=row: row.top == content.top + constant
            top = first_top(8)
        else:
            top = row.top == previous.bottom + 12
        constraints += [
            top,
            row.left == content.left,
            row.right == content.right,
            title.top == row.top,
            title.left == row.left,
            title.right <= row.right,
            title.width >= 40,
            field.top == title.bottom + 6,
            field.left == row.left,
            field.right == row.right,
            field.height == 44,
            field.width >= 100,
            field.width <= row.width,
            hint.top == field.bottom + 4,
            hint.left == row.left + 4,
            hint.right <= row.right,
            (hint.center_x == row.center_x) | strength(300),
            (row.bottom == hint.bottom) | strength(999),
        ]
        constraints += content_size(title, 120, 18) + content_size(hint, 200, 14)
        previous = row
    constraints.append(content.bottom == previous.bottom + 8)
    return constraints, first_top


def main():
    view_count, runs = int(sys.argv[1]), int(sys.argv[2])
    full, change = [], []
    for run in range(runs):
        constraints, first_top = form(view_count)
        start = time.process_time()
        solver = kiwi.Solver()
        for constraint in constraints:
            solver.addConstraint(constraint)
        solver.updateVariables()
        full.append(time.process_time() - start)
        moved = first_top(8 + run % 7 + 1)
        start = time.process_time()
        solver.removeConstraint(constraints[8])
        solver.addConstraint(moved)
        solver.updateVariables()
        change.append(time.process_time() - start)
    print(f"{statistics.median(full) * 1e6:.1f} {statistics.median(change) * 1e6:.1f}")


if __name__ == "__main__":
    main()
