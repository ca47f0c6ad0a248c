#!/usr/bin/env python3
"""Draws the pictures of the settings window's skin (skin/MirelDesk/settings/).

Run from the repository root: python3 desk/settings/pictures/make_pictures.py
The pictures are committed; run again only to change them. It draws with the
shared windows' rasteriser (desk/ui/pictures/make_pictures.py).
"""

import os
import sys

sys.path.insert(0, os.path.join("desk", "app", "windows", "pictures"))
import make_pictures as draw  # noqa: E402

BLUE = "#2D7DD2"
LINE = "#B8C2CF"


def radio():
    """Two states side by side, 16 x 16 each: off, on."""
    c = draw.Canvas(32, 16)
    for i in range(2):
        ox = i * 16
        c.fill(draw.circle(ox + 8, 8, 7), draw.rgba(BLUE if i else LINE))
        c.fill(draw.circle(ox + 8, 8, 5.8), draw.rgba("#FFFFFF"))
        if i:
            c.fill(draw.circle(ox + 8, 8, 3.6), draw.rgba(BLUE))
    c.png("settings/radio.png")


def check():
    """Two states side by side, 16 x 16 each: off, on."""
    c = draw.Canvas(32, 16)
    for i in range(2):
        ox = i * 16
        c.fill(draw.round_rect(ox + 1, 1, ox + 15, 15, 3), draw.rgba(BLUE if i else LINE))
        c.fill(draw.round_rect(ox + 2.2, 2.2, ox + 13.8, 13.8, 2),
               draw.rgba(BLUE if i else "#FFFFFF"))
        if i:
            tick = draw.both(draw.segment(ox + 4.5, 8.2, ox + 7, 10.8, 1.8),
                             draw.segment(ox + 7, 10.8, ox + 11.8, 5.2, 1.8))
            c.fill(tick, draw.rgba("#FFFFFF"))
    c.png("settings/check.png")


def minimise():
    """Three states side by side, 36 x 36 each: normal, hot, pushed."""
    c = draw.Canvas(108, 36)
    for i, back in enumerate((None, "#33FFFFFF", "#55FFFFFF")):
        ox = i * 36
        if back:
            c.fill(lambda x, y, ox=ox: ox <= x < ox + 36, draw.rgba("#" + back[3:], int(back[1:3], 16)))
        c.fill(draw.segment(ox + 12, 18, ox + 24, 18, 1.8), draw.rgba("#FFFFFF"))
    c.png("settings/min.png")


def main():
    if not os.path.isdir(draw.OUT):
        sys.exit("run from the repository root")
    radio()
    check()
    minimise()


if __name__ == "__main__":
    main()
