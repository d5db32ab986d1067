// The walk of a window's accessible tree behind the accessibility commands: depth first, listing
// every element with its depth, value and position, and acting on the elements whose name matches.
#pragma once
#include "platform/accessibility.h"

namespace cx::desktop {

enum class AccessAction { None, GetValue, GetPosition, Click, Focus, Select, SetValue };

struct AccessWalk {
  ustr name;  // the name sought; empty: no action
  AccessAction action = AccessAction::None;
  ustr newValue;  // SetValue only
  // Results.
  ustr list;      // one line per element, each ending in CR LF
  ustr values;    // GetValue: the matching elements' values, joined by "|"
  ustr positions; // GetValue and GetPosition: their positions "left,top,width,height", joined by "|"
};

// Walks the children of the window's object (never the object itself). The actions that change
// something (click, focus, select, set value) act on the first matching element only, and the walk
// ends there.
void walkAccessible(platform::AccessibleObject& window, AccessWalk& walk);

}  // namespace cx::desktop
