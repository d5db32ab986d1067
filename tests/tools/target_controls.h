// Common controls for the target program: list views, tree views, toolbars and a menu bar.
#pragma once
#include <windows.h>

// Creates the control an item names in the top-level window top and returns how many command-line
// arguments it used (the item included), or 0 when the item is not one of these.
int targetControlItem(int argc, wchar_t** argv, int i, HWND top, HINSTANCE inst);
