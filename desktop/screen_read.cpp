#include "desktop/screen_read.h"

#include "desktop/desktop_wait.h"
#include "interp/run_context.h"
#include "platform/windows.h"

namespace cx::desktop {

namespace {

bool inside(const platform::Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

int64_t ReadScreenPixel(interp::RunContext& ctx, int x, int y) {
  platform::WindowSystem& ws = *ctx.os().windows;
  if (!inside(ws.virtualScreen(), x, y)) return -1;
  auto img = ws.grab({x, y, x + 1, y + 1});
  if (!img || img->pixels.empty()) return -1;
  return img->pixels[0];
}

Checksum RectChecksum(interp::RunContext& ctx, int x1, int y1, int x2, int y2, bool yield) {
  Checksum out;
  if (x2 < x1 || y2 < y1) return out;
  platform::WindowSystem& ws = *ctx.os().windows;
  if (!inside(ws.virtualScreen(), x1, y1) || !inside(ws.virtualScreen(), x2, y2)) {
    out.status = Checksum::Status::OutsideScreen;
    return out;
  }
  auto img = ws.grab({x1, y1, x2 + 1, y2 + 1});
  if (!img) {
    out.status = Checksum::Status::Unreadable;
    return out;
  }
  auto& os = ctx.os();
  uint32_t index = 0;
  long double sum = 0;
  for (int x = 0; x < img->width && !stopping(ctx); ++x) {
    for (int y = 0; y < img->height; ++y) {
      // The queue is served every few thousand pixels rather than at each one: a pump costs far more
      // than a pixel, and a few thousand pixels take microseconds, which keeps the stop key prompt.
      if ((index & 4095u) == 0) os.pump->pumpAll();
      ++index;
      // The product keeps its low 32 bits, read as a signed number; done unsigned so that it wraps.
      sum += int32_t(img->at(x, y) * index);
      if (yield) os.clock->sleepMs(1);
    }
  }
  out.value = sum / 1000;
  return out;
}

}  // namespace cx::desktop
