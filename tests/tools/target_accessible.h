// The target program's own accessible tree (see target_accessible.cpp).
#pragma once
#include <windows.h>

// Gives the window the accessible tree.
void markAccessible(HWND window);
// The answer to WM_GETOBJECT: the tree's root for a marked window asked for its window object, else 0
// (the default handling then answers).
LRESULT answerGetObject(HWND window, WPARAM w, LPARAM l);
