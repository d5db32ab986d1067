// The screen commands: pixel colours and their wait, rectangle checksums and their wait, the cursor
// wait, screen capture and the screen's resolution.
#include <cmath>

#include "core/paths.h"
#include "desktop/desktop_handlers.h"
#include "desktop/desktop_wait.h"
#include "desktop/screen_read.h"
#include "interp/errors.h"
#include "platform/windows.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using vars::resolveParam;
using vars::takeParam;

platform::WindowSystem* screenOf(RunContext& ctx) {
  platform::WindowSystem* ws = ctx.os().windows;
  if (ws->supported()) return ws;
  interp::reportUnsupported(ctx, u"Reading the screen");
  return nullptr;
}

// The next parameter resolved and read as an integer.
int nextInt(RunContext& ctx, uview& rest) {
  return vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
}

void cxGetPixelColor(RunContext& ctx, const ustr& params) {
  if (!screenOf(ctx)) return;
  uview rest = params;
  const int x = nextInt(ctx, rest), y = nextInt(ctx, rest);
  vars::putVariable(ctx, rest, toDecimal(ReadScreenPixel(ctx, x, y)));
}

void cxWaitColorChange(RunContext& ctx, const ustr& params) {
  if (!screenOf(ctx)) return;
  uview rest = params;
  const int64_t colour = nextInt(ctx, rest);
  const int x = nextInt(ctx, rest), y = nextInt(ctx, rest);
  const Deadline deadline = deadlineIn(ctx, timeoutMs(ctx, resolveParam(ctx, rest), false));
  storeWaitStart(ctx, u"WPC_RESULT");
  storeWaitResult(ctx, u"WPC_RESULT", waitUntil(ctx, deadline, [&] {
                    int64_t c = ReadScreenPixel(ctx, x, y);
                    return c >= 0 && c == colour;
                  }));
}

void cxWaitCursorChange(RunContext& ctx, const ustr& params) {
  platform::WindowSystem* ws = screenOf(ctx);
  if (!ws) return;
  const Deadline deadline = deadlineIn(ctx, timeoutMs(ctx, resolveParam(ctx, params), true));
  storeWaitStart(ctx, u"WCC_RESULT");
  const uint64_t first = ws->cursorProbe();
  storeWaitResult(ctx, u"WCC_RESULT", waitUntil(ctx, deadline, [&] {
                    uint64_t now = ws->cursorProbe();
                    return now != 0 && now != first;
                  }));
}

struct RectParams {
  int x1, y1, x2, y2;
};

RectParams readRect(RunContext& ctx, uview& rest) {
  RectParams r;
  r.x1 = nextInt(ctx, rest);
  r.y1 = nextInt(ctx, rest);
  r.x2 = nextInt(ctx, rest);
  r.y2 = nextInt(ctx, rest);
  return r;
}

// The checksum, or nothing after reporting why the rectangle could not be read.
std::optional<long double> checksum(RunContext& ctx, const RectParams& r) {
  const bool yield = resolveParam(ctx, u"%GRC_YIELD%") == u"1";
  const Checksum c = RectChecksum(ctx, r.x1, r.y1, r.x2, r.y2, yield);
  if (c.status == Checksum::Status::Ok) return c.value;
  auto n = [](int v) { return toDecimal(v); };
  interp::performError(ctx, c.status == Checksum::Status::OutsideScreen
                                ? u"Rectangle " + n(r.x1) + u"," + n(r.y1) + u"," + n(r.x2) + u"," + n(r.y2) +
                                      u" reaches outside the screen."
                                : ustr(u"The screen could not be read."));
  return std::nullopt;
}

void cxGetRectCheckSum(RunContext& ctx, const ustr& params) {
  if (!screenOf(ctx)) return;
  uview rest = params;
  const RectParams r = readRect(ctx, rest);
  // Ties go to the even neighbour: the default rounding mode of the floating-point unit.
  if (auto sum = checksum(ctx, r)) vars::putVariable(ctx, rest, toDecimal(int64_t(std::llrintl(*sum))));
}

void cxWaitRectChange(RunContext& ctx, const ustr& params) {
  if (!screenOf(ctx)) return;
  uview rest = params;
  const RectParams r = readRect(ctx, rest);
  const Deadline deadline = deadlineIn(ctx, timeoutMs(ctx, resolveParam(ctx, rest), false));
  storeWaitStart(ctx, u"WRC_RESULT");
  const auto first = checksum(ctx, r);
  if (!first) return storeWaitResult(ctx, u"WRC_RESULT", WaitEnd::TimedOut);
  storeWaitResult(ctx, u"WRC_RESULT", waitUntil(ctx, deadline, [&] {
                    auto now = checksum(ctx, r);
                    // A screen that can no longer be read ends the wait as a change would not.
                    return !now || *now != *first;
                  }));
}

// ScreenCap: 0 saved, 1 not a .bmp, .jpg or .png file, 2 not saved, 3 no file name.
void cxScreenCapture(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const RectParams r = readRect(ctx, rest);
  const ustr file = resolveParam(ctx, rest);
  auto store = [&](int result) { vars::putVariable(ctx, u"SCREENCAP_RESULT", toDecimal(result)); };
  if (file.empty()) return store(3);
  // The type comes from the extension alone: a folder named "x.png" must not make a .gif a PNG.
  const ustr ext = upperAscii(extractFileExt(file));
  platform::ImageFormat format;
  if (ext == u".BMP")
    format = platform::ImageFormat::Bmp;
  else if (ext == u".JPG")
    format = platform::ImageFormat::Jpeg;
  else if (ext == u".PNG")
    format = platform::ImageFormat::Png;
  else
    return store(1);
  platform::WindowSystem* ws = screenOf(ctx);
  if (!ws) return;
  const bool clipboard = resolveParam(ctx, u"%SCREENCAP_CLIPBOARD%") != u"0";
  const bool saved = ws->capture({r.x1, r.y1, r.x2, r.y2}, ctx.os().files->fullPath(file), format, clipboard);
  store(saved ? 0 : 2);
}

void cxGetScreenRes(RunContext& ctx, const ustr& params) {
  platform::WindowSystem* ws = screenOf(ctx);
  if (!ws) return;
  uview rest = params;
  const ustr wVar = takeParam(rest);
  const platform::Point size = ws->screenSize();
  vars::putVariable(ctx, wVar, toDecimal(size.x));
  vars::putVariable(ctx, rest, toDecimal(size.y));
}

}  // namespace

std::span<const interp::HandlerEntry> screenHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetPixelColor", cxGetPixelColor},       {"cxWaitColorChange", cxWaitColorChange},
      {"cxWaitCursorChange", cxWaitCursorChange}, {"cxGetRectCheckSum", cxGetRectCheckSum},
      {"cxWaitRectChange", cxWaitRectChange},     {"cxScreenCapture", cxScreenCapture},
      {"cxGetScreenRes", cxGetScreenRes},
  };
  return rows;
}

}  // namespace cx::desktop
