// The program's own message window and input box. The native build has no desktop: messages go to
// standard error and answers come from standard input when it is not a terminal.
#pragma once
#include "core/text.h"

namespace cx::platform {

struct MessageRequest {
  ustr text;
  ustr caption;   // the application title and " Message"
  ustr dateTime;  // shown above the text
  int width = 0, height = 0;  // 0 leaves the size alone
  bool centerX = true, centerY = true;
  int left = 0, top = 0;
  bool keepPlace = false;   // a shared window that exists keeps its size and place
  bool centered = false;    // centred on the screen whatever the position says
  bool stayOnTop = false;
  bool modal = false;
  bool newWindow = false;   // a window of its own instead of the shared one
};

struct InputRequest {
  ustr caption;  // the application title and " Input"
  ustr prompt;
  ustr initial;
  bool password = false;
  int browse = 1;  // 0: no browse button; 2: browse for a folder; anything else: for a file
  bool hasFilter = false;
  ustr filter;     // in the "description|pattern|..." form
  int timeoutMs = 0;  // 0: no time-out
};

struct InputAnswer {
  bool ok = false;  // closed with OK
  ustr text;
};

}  // namespace cx::platform
