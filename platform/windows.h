// The desktop as the window, mouse and screen commands see it: windows, the mouse, the screen's pixels.
// The native build has no desktop: it lists no windows and acts on none (supported() is false).
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "core/text.h"

namespace cx::platform {

using WindowHandle = uint64_t;  // the system's handle value, as scripts write it in decimal

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

enum class ShowCommand { Restore, Maximize, Minimize };
enum class AncestorKind { Parent, Root, RootOwner };
// Button transitions of the system input queue (mouse_event); no movement is sent with them.
enum class MouseButton { LeftDown, LeftUp, RightDown, RightUp, MiddleDown, MiddleUp };
enum class ImageFormat { Bmp, Jpeg, Png };

// Pixels of a screen area, row by row from the top, each a COLORREF (red + green*256 + blue*65536).
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // False where there is no desktop to act on.
  virtual bool supported() { return true; }

  // Top-level windows in the system's order (topmost first).
  virtual std::vector<WindowHandle> topLevelWindows() = 0;
  // Every descendant of a window, depth first, in the system's enumeration order.
  virtual std::vector<WindowHandle> descendants(WindowHandle h) = 0;
  // The title as a 255-character buffer reads it (at most 254 characters).
  virtual ustr title(WindowHandle h) = 0;
  // As title; when that is empty the text is asked for by message, giving up on a window that does
  // not answer within a second (the text of controls in other processes).
  virtual ustr readText(WindowHandle h) { return title(h); }
  // The whole text by message, however long, waiting for the window to answer.
  virtual ustr fullText(WindowHandle h) { return readText(h); }
  virtual ustr className(WindowHandle h) = 0;
  virtual bool isVisible(WindowHandle h) = 0;
  virtual WindowHandle parent(WindowHandle h) = 0;
  // A top-level window whose title equals the text, letter case ignored; 0 when none.
  virtual WindowHandle findTopLevel(uview title) = 0;
  virtual bool isWindow(WindowHandle h) = 0;

  // Placement. A handle that names no window gives nothing / does nothing.
  virtual std::optional<Rect> windowRect(WindowHandle h) { return std::nullopt; }
  virtual void moveWindow(WindowHandle h, int x, int y) {}
  virtual void resizeWindow(WindowHandle h, int width, int height) {}
  virtual void show(WindowHandle h, ShowCommand command) {}
  virtual void postClose(WindowHandle h) {}
  virtual WindowHandle ancestor(WindowHandle h, AncestorKind kind) { return 0; }

  // Activation and focus.
  virtual WindowHandle foreground() { return 0; }
  // Brings the window to the foreground, attaching to the foreground thread's input while doing it,
  // and restores it when minimized.
  virtual void activate(WindowHandle h) {}
  // The window with the keyboard focus in the foreground window's thread; 0 when none.
  virtual WindowHandle focusedWindow() { return 0; }

  // The mouse.
  virtual std::optional<Point> cursorPos() { return std::nullopt; }
  virtual void setCursorPos(int x, int y) {}
  // An absolute move in normalised coordinates (0..65535 across the primary screen).
  virtual void mouseMoveAbsolute(int nx, int ny) {}
  virtual void mouseMoveRelative(int dx, int dy) {}
  virtual void mouseButton(MouseButton b) {}
  // The position in the standard cursor table (0 arrow .. 13 help) of the cursor shown now, -1 when it
  // is none of them, nothing when the cursor cannot be read.
  virtual std::optional<int> cursorShape() { return std::nullopt; }
  // The foreground thread's cursor (or the foreground window when that thread is ours); 0 without one.
  virtual uint64_t cursorProbe() { return 0; }
  // The caret of the foreground window's thread in screen coordinates; nothing when there is none.
  virtual std::optional<Point> caretPos() { return std::nullopt; }

  // Whether the screen saver may start (nothing when that cannot be read), and switching it.
  virtual std::optional<bool> screenSaverEnabled() { return std::nullopt; }
  virtual void setScreenSaverEnabled(bool enabled) {}

  // The screen.
  // The primary monitor's size, and the area all monitors cover.
  virtual Point screenSize() { return {}; }
  virtual Rect virtualScreen() { return {}; }
  // The pixels of the area in one copy from the screen; nothing when the copy fails. Parts of the area
  // outside the screen read as black.
  virtual std::optional<ScreenImage> grab(const Rect& area) { return std::nullopt; }
  // Copies the area of the screen; puts it on the clipboard when asked, then writes it to the file.
  // False when the file could not be written.
  virtual bool capture(const Rect& area, uview file, ImageFormat format, bool toClipboard) { return false; }
};

WindowSystem& systemWindows();

}  // namespace cx::platform
