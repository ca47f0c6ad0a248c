#!/usr/bin/env python3
"""Draws the pictures of the account windows' skins (skin/MirelDesk/...):
the warning and tick icons beside their fields.

Run from the repository root: python3 desk/account/pictures/make_pictures.py
The pictures are committed; run again only to change them. Uses the shared
windows' drawing code.
"""

import os
import sys

sys.path.insert(0, os.path.join("desk", "app", "windows", "pictures"))
import make_pictures as shared  # noqa: E402


def main():
    if not os.path.isdir(shared.OUT):
        sys.exit("run from the repository root")
    shared.icon("registerWnd/warring.png", "#E5533D", "!")
    shared.icon("registerWnd/ok.png", "#3BA55C", "v")


if __name__ == "__main__":
    main()
