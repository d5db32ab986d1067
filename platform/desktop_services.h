// The services of the control, accessibility, image and text capture commands: the build's own, or fakes a test
// puts in for its duration.
#pragma once

namespace cx::platform {

class MatchLibrary;
class Controls;
class TextCapture;

struct DesktopServices {
  MatchLibrary* matchLibrary = nullptr;  // platform/match_library.h
  Controls* controls = nullptr;          // platform/controls.h
  TextCapture* textCapture = nullptr;    // platform/text_capture.h
};

DesktopServices& desktopServices();

}  // namespace cx::platform
