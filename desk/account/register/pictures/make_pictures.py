#!/usr/bin/env python3
"""Draws the pictures of the sign-up and password-recovery windows' skins
(skin/MirelDesk/registerWnd/): the wide buttons, the send-code button and the
mark under the chosen option. The warning and tick icons beside the fields
are the account windows' (desk/account/pictures/make_pictures.py).

Run from the repository root: python3 desk/account/register/pictures/make_pictures.py
The pictures are committed; run again only to change them. It draws with the
shared windows' rasteriser (desk/ui/pictures/make_pictures.py).
"""

import os
import sys

sys.path.insert(0, os.path.join("desk", "app", "windows", "pictures"))
import make_pictures as draw  # noqa: E402

BLUE = "#2D7DD2"


def button(path, w, h):
    """A button of w x h in four states stacked: normal, hot, pushed,
    disabled."""
    c = draw.Canvas(w, 4 * h)
    for i, colour in enumerate((BLUE, "#4A92E0", "#1F64B0", "#B0BCCB")):
        oy = i * h
        c.fill(draw.round_rect(0.5, oy + 0.5, w - 0.5, oy + h - 0.5, 4), draw.rgba(colour))
    c.png(path)


def selected_mark():
    """The mark under the chosen kind of account or way of recovery: a
    blue bar, 120 x 3."""
    c = draw.Canvas(120, 3)
    c.fill(lambda x, y: True, draw.rgba(BLUE))
    c.png("registerWnd/selected.png")


def main():
    if not os.path.isdir(draw.OUT):
        sys.exit("run from the repository root")
    button("registerWnd/button.png", 327, 36)
    button("registerWnd/code_button.png", 130, 32)
    selected_mark()


if __name__ == "__main__":
    main()
