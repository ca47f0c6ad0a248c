#!/usr/bin/env python3
"""Draws the pictures of the feedback window's skins (skin/MirelDesk/feedback/).

Run from the repository root: python3 desk/feedback/pictures/make_pictures.py
The pictures are committed; run again only to change them. It draws with the
shared windows' rasteriser (desk/ui/pictures/make_pictures.py).
"""

import os
import sys

sys.path.insert(0, os.path.join("desk", "app", "windows", "pictures"))
import make_pictures as draw  # noqa: E402

BLUE = "#2D7DD2"


def close_nor():
    """The close button while a question box is open: greyed, one state."""
    c = draw.Canvas(36, 36)
    cross = draw.both(draw.segment(13, 13, 23, 23, 1.8), draw.segment(23, 13, 13, 23, 1.8))
    c.fill(cross, draw.rgba("#FFFFFF", 110))
    c.png("feedback/close_nor.png")


def delete_picture():
    """The picture's delete button: a red disc with a white cross, 16 x 16."""
    c = draw.Canvas(16, 16)
    c.fill(draw.circle(8, 8, 7.5), draw.rgba("#E5484D"))
    cross = draw.both(draw.segment(5.2, 5.2, 10.8, 10.8, 1.6), draw.segment(10.8, 5.2, 5.2, 10.8, 1.6))
    c.fill(cross, draw.rgba("#FFFFFF"))
    c.png("feedback/picdel.png")


def submit():
    """The submit button, four states of 100 x 34 side by side: normal, hot,
    pushed, disabled."""
    c = draw.Canvas(400, 34)
    for i, colour in enumerate((BLUE, "#4A92E0", "#1F64B0", "#B0BCCB")):
        ox = i * 100
        c.fill(draw.round_rect(ox + 0.5, 0.5, ox + 99.5, 33.5, 5), draw.rgba(colour))
    c.png("feedback/submit.png")


def main():
    if not os.path.isdir(draw.OUT):
        sys.exit("run from the repository root")
    submit()
    close_nor()
    delete_picture()


if __name__ == "__main__":
    main()
