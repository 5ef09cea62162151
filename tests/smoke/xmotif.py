#!/usr/bin/env python3
"""Prints a window's Motif window-manager hints: flags, functions and decorations, in hex.

These say which buttons a window manager gives the window's frame (minimize 0x8, maximize 0x10
among the functions). Usage: xmotif.py WINDOW_ID   (DISPLAY must be set)
"""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("xmotif: cannot open the display")
window = int(sys.argv[1])
atom = x11.XInternAtom(display, b"_MOTIF_WM_HINTS", 0)
actual_type = ctypes.c_ulong()
actual_format = ctypes.c_int()
count = ctypes.c_ulong()
after = ctypes.c_ulong()
data = ctypes.c_void_p()
status = x11.XGetWindowProperty(display, window, atom, 0, 5, 0, 0, ctypes.byref(actual_type),
                                ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
                                ctypes.byref(data))
if status != 0 or actual_format.value != 32 or count.value < 3:
    sys.exit("xmotif: the window has no Motif hints")
# Format 32 properties come as C longs.
values = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))
print(" ".join(hex(values[i]) for i in range(3)))
x11.XFree(data)
x11.XCloseDisplay(display)
