// Reading the screen's pixels: one pixel, and the checksum of a rectangle.
#pragma once
#include <cstdint>
#include <optional>

namespace cx::interp {
class RunContext;
}

namespace cx::desktop {

// The COLORREF of a screen pixel; -1 outside the screen or when the screen cannot be read.
int64_t ReadScreenPixel(interp::RunContext& ctx, int x, int y);

// Outcome of a checksum: the value, or why there is none.
struct Checksum {
  enum class Status { Ok, OutsideScreen, Unreadable } status = Status::Ok;
  long double value = 0;
};

// The pixels of the rectangle (corners included), columns outermost, each colour times its running
// index, the products wrapped to signed 32 bits, summed and divided by 1000. An empty range gives 0.
// The area is copied from the screen once.
Checksum RectChecksum(interp::RunContext& ctx, int x1, int y1, int x2, int y2, bool yield);

}  // namespace cx::desktop
