#!/usr/bin/env python3
"""Moves the pointer of the test display into its bottom-right corner.

The tests share one virtual display. The X server starts with the pointer in
the middle of the screen, where most windows open: each window mapped or
unmapped over it by one test sends pointer enter and leave events to the
windows of other tests running at the same time, which then see a pointer
no test moved. In the corner no window sits, so nothing crosses it.
"""
import ctypes
import ctypes.util
import sys


def main() -> int:
    name = ctypes.util.find_library("X11")
    if not name:
        print("park_pointer: libX11 not found", file=sys.stderr)
        return 1
    x11 = ctypes.cdll.LoadLibrary(name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                 ctypes.c_int, ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("park_pointer: cannot open the display", file=sys.stderr)
        return 1
    root = x11.XDefaultRootWindow(display)
    x11.XWarpPointer(display, 0, root, 0, 0, 0, 0,
                     x11.XDisplayWidth(display, 0) - 1, x11.XDisplayHeight(display, 0) - 1)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
