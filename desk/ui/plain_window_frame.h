#pragma once

// What a frameless window on the kit's plain window (not WindowImplBase)
// does for its frame: its skin built at creation, the desktop's hit test from the skin's size box
// and caption, a region with only the top corners round, and the work area as its maximised size.

#include "platform/duilib/ui_lib.h"

// WM_CREATE: the window loses its caption and clips its children, the
// skin is built into the paint manager and the notifier registered. False,
// with the skin reported, when the skin builds nothing.
bool BuildFramelessSkin(DuiLib::HWND hwnd, DuiLib::CPaintManagerUI& pm, const wchar_t* skin,
                        DuiLib::INotifyUI* notifier);

// Sizing codes on the skin's size box (unless maximised), the caption code
// on the skin's caption except over buttons, options and texts, else
// HTCLIENT. lParam: the point in screen coordinates.
DuiLib::LRESULT SkinFrameHitTest(DuiLib::HWND hwnd, DuiLib::CPaintManagerUI& pm,
                                 DuiLib::LPARAM lParam);

// The window's region: the skin's round corner at the top only, the bottom
// edge straight; nothing while minimised or without a round corner.
void RoundTopCornersOnly(DuiLib::HWND hwnd, DuiLib::CPaintManagerUI& pm);

// WM_GETMINMAXINFO: maximised, the window fills the work area of its
// monitor (relative to that monitor).
void FillWorkAreaMaxInfo(DuiLib::HWND hwnd, DuiLib::LPARAM lParam);

// The frame's messages: WM_SIZE and WM_GETMINMAXINFO do their part and go
// on to the default handling (false); WM_NCHITTEST, WM_NCCALCSIZE and
// WM_NCPAINT are answered here (true, the answer in *result). Other
// messages: false.
bool HandleFrameMessage(DuiLib::HWND hwnd, DuiLib::CPaintManagerUI& pm, DuiLib::UINT msg,
                        DuiLib::LPARAM lParam, DuiLib::LRESULT* result);
