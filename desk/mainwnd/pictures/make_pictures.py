#!/usr/bin/env python3
"""Draws the pictures of the main window's skin (skin/MirelDesk/mainWnd/).

Run from the repository root: python3 desk/mainwnd/pictures/make_pictures.py
The pictures are committed; run again only to change them. Uses the shared
windows' small rasteriser.
"""

import os
import sys

sys.path.insert(0, os.path.join("desk", "app", "windows", "pictures"))
from make_pictures import Canvas, circle, rgba, round_rect, segment, minus, triangle  # noqa: E402

WHITE = rgba("#FFFFFF")


def inter(f, g):
    return lambda x, y: f(x, y) and g(x, y)


def caption_sprite(name, mark):
    """Three 29 x 24 frames: normal, hot (light backing), pushed (darker)."""
    c = Canvas(87, 24)
    c.fill(round_rect(29 + 1, 1, 58 - 1, 23, 4), rgba("#FFFFFF", 60))
    c.fill(round_rect(58 + 1, 1, 87 - 1, 23, 4), rgba("#000000", 50))
    for frame in range(3):
        mark(c, frame * 29)
    c.png(os.path.join("mainWnd", name))


def close_mark(c, x):
    c.fill(segment(x + 10, 7, x + 19, 16, 1.6), WHITE)
    c.fill(segment(x + 19, 7, x + 10, 16, 1.6), WHITE)


def min_mark(c, x):
    c.fill(segment(x + 9, 12, x + 20, 12, 1.6), WHITE)


def max_mark(c, x):
    c.fill(minus(round_rect(x + 9, 6, x + 20, 17, 1), round_rect(x + 10.6, 7.6, x + 18.4, 15.4, 0.5)),
           WHITE)


def restore_mark(c, x):
    outer = minus(round_rect(x + 11, 6, x + 20, 15, 1), round_rect(x + 12.6, 7.6, x + 18.4, 13.4, 0.5))
    inner = minus(round_rect(x + 8, 9, x + 17, 18, 1), round_rect(x + 9.6, 10.6, x + 15.4, 16.4, 0.5))
    c.fill(minus(outer, round_rect(x + 8, 9, x + 17, 18, 1)), WHITE)
    c.fill(inner, WHITE)


def feed_mark(c, x):
    c.fill(minus(round_rect(x + 8, 6, x + 21, 15, 2), round_rect(x + 9.6, 7.6, x + 19.4, 13.4, 1)),
           WHITE)
    c.fill(segment(x + 11, 15, x + 10, 19, 1.4), WHITE)


def avatar(name, size, backing):
    c = Canvas(size, size)
    r = size / 2
    c.fill(circle(r, r, r - 0.5), backing)
    c.fill(inter(circle(r, r, r - 0.5), circle(r, size * 0.40, size * 0.18)), rgba("#FFFFFF"))
    c.fill(inter(circle(r, r, r - 0.5), circle(r, size * 0.95, size * 0.36)), rgba("#FFFFFF"))
    c.png(os.path.join("mainWnd", name))


def switch_button(name, colour):
    c = Canvas(84, 28)
    c.fill(round_rect(0.5, 0.5, 83.5, 27.5, 6), rgba(colour, 40))
    c.png(os.path.join("mainWnd", name))


def tab_hover(name):
    """The section tab under the pointer: a light backing over the tab."""
    c = Canvas(96, 33)
    c.fill(round_rect(0.5, 0.5, 95.5, 32.5, 6), rgba("#EAF3FC"))
    c.png(os.path.join("mainWnd", name))


def program_icon(name, size):
    """The program's icon: a blue rounded square with a white "M"."""
    c = Canvas(size, size)
    s = size / 24.0
    c.fill(round_rect(0.5 * s, 0.5 * s, 23.5 * s, 23.5 * s, 5 * s), rgba("#2D7DD2"))
    for a, b in (((6, 18), (6, 6)), ((6, 6), (12, 13)), ((12, 13), (18, 6)), ((18, 6), (18, 18))):
        c.fill(segment(a[0] * s, a[1] * s, b[0] * s, b[1] * s, 2.2 * s), WHITE)
    c.png(os.path.join("mainWnd", name))


def tray_menu_back(name):
    """The tray menu's backing: a grey strip behind the icons, white beside."""
    c = Canvas(60, 40)
    c.fill(lambda x, y: True, rgba("#FFFFFF"))
    c.fill(lambda x, y: x < 30, rgba("#F2F4F7"))
    c.fill(lambda x, y: x < 1 or x > 59 or y < 1 or y > 39, rgba("#C8CED6"))
    c.png(os.path.join("mainWnd", name))


def tray_menu_icons(name):
    """The tray menu's seven icons, one 29-pixel-wide cell per command, at
    the rows the menu skin names."""
    c = Canvas(29, 182)
    blue = rgba("#2D7DD2")
    # showmain 0-26: a window
    c.fill(minus(round_rect(8, 7, 22, 19, 2), round_rect(9.5, 10, 20.5, 17.5, 1)), blue)
    # settings 26-52: a cog (ring and hub)
    c.fill(minus(circle(14.5, 39, 6), circle(14.5, 39, 3.5)), blue)
    c.fill(circle(14.5, 39, 1.5), blue)
    # update 52-78: an arrow up
    c.fill(triangle((14.5, 57), (8.5, 65), (20.5, 65)), rgba("#67C23A"))
    c.fill(segment(14.5, 64, 14.5, 73, 2.5), rgba("#67C23A"))
    # about 78-104: an "i" in a circle
    c.fill(minus(circle(14.5, 91, 6.5), circle(14.5, 91, 5)), blue)
    c.fill(circle(14.5, 88, 1), blue)
    c.fill(segment(14.5, 90.5, 14.5, 95, 1.6), blue)
    # exit 104-130: a power sign
    c.fill(minus(circle(14.5, 118, 6.5), circle(14.5, 118, 5)), rgba("#E25C5C"))
    c.fill(segment(14.5, 110, 14.5, 117, 1.8), rgba("#E25C5C"))
    # download 131-151: an arrow down on a tray
    c.fill(segment(14.5, 134, 14.5, 143, 2.2), blue)
    c.fill(triangle((9.5, 142), (19.5, 142), (14.5, 147)), blue)
    c.fill(segment(8, 149, 21, 149, 1.4), blue)
    # showmessage 156-182: an envelope
    c.fill(minus(round_rect(7, 162, 22, 175, 1.5), round_rect(8.5, 163.5, 20.5, 173.5, 0.5)), blue)
    c.fill(segment(8, 164, 14.5, 169, 1.2), blue)
    c.fill(segment(21, 164, 14.5, 169, 1.2), blue)
    c.png(os.path.join("mainWnd", name))


def main():
    caption_sprite("sys_dlg_close.png", close_mark)
    caption_sprite("sys_dlg_min.png", min_mark)
    caption_sprite("sys_dlg_max.png", max_mark)
    caption_sprite("sys_dlg_restore.png", restore_mark)
    caption_sprite("sys_dlg_feed.png", feed_mark)
    avatar("default_user_picture.png", 40, rgba("#9FC3EA"))
    avatar("outsideimg.png", 24, rgba("#9FC3EA"))
    avatar("outsideImgHover.png", 24, rgba("#F2A33A"))
    avatar("outsideimgHover.png", 24, rgba("#F2A33A"))
    avatar("loginchangeuserhover.png", 24, rgba("#4A92E0"))
    switch_button("btn1a.png", "#2D7DD2")
    switch_button("btn1b.png", "#67C23A")
    Canvas(96, 33).png(os.path.join("mainWnd", "toolbar_normal.png"))
    selected = Canvas(24, 24)
    selected.fill(round_rect(0, 0, 24, 24, 6), rgba("#2D7DD2"))
    selected.png(os.path.join("mainWnd", "tab_selected.png"))
    tab_hover("toolbar_hover.png")
    avatar("loginchangeuser.png", 24, rgba("#2D7DD2"))
    program_icon("tray_icon.png", 48)
    tray_menu_back("tray_menu_back.png")
    tray_menu_icons("tray_menu_icons.png")


if __name__ == "__main__":
    main()
