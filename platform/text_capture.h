// The screen text capture library, loaded on request by the text capture commands. One loaded
// module is one object; destroying it unloads the module.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "core/text.h"

namespace cx::platform {

class TextCaptureLibrary {
 public:
  virtual ~TextCaptureLibrary() = default;
  struct AtPoint {
    ustr text;
    int position = 0;
  };
  // The text at a screen point; nothing when the library captured none.
  virtual std::optional<AtPoint> textAtPoint(int x, int y) = 0;
  // The text inside a screen rectangle, after asking the windows below to paint it again; nothing
  // when the library captured none.
  virtual std::optional<ustr> textInRect(int left, int top, int right, int bottom) = 0;
  struct Piece {
    ustr text;
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  // The pieces of text on the screen area (0, 0, width, height) with their rectangles, in the
  // library's order.
  virtual std::vector<Piece> pieces(int width, int height) = 0;
  // True once a call faulted inside the library: that call gave nothing, and the library must not be
  // called again.
  virtual bool faulted() { return false; }
};

class TextCapture {
 public:
  virtual ~TextCapture() = default;
  virtual bool supported() { return false; }
  // Loads the library with its exports; nullptr when it or one of them is missing.
  virtual std::unique_ptr<TextCaptureLibrary> load() { return nullptr; }
};

TextCapture& systemTextCapture();

}  // namespace cx::platform
