// The image commands: FindImagePos and its screen wait, CompareBitmaps. The haystack is a bitmap
// file, the whole virtual screen or one window; the matching itself is desktop/image_search.
#include <algorithm>

#include "core/numbers.h"
#include "desktop/bitmap_image.h"
#include "desktop/desktop_handlers.h"
#include "desktop/desktop_wait.h"
#include "desktop/image_search.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "platform/match_library.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using vars::resolveParam;
using vars::takeParam;

constexpr uview kWindowPrefix = u"WINDOW:";
constexpr uview kLibrary = u"quorv.dll";
constexpr uview kCommands = u" in FindImagePos/WaitScreenImage";

// A haystack ready to search: its pixels and what is added to a point to make it a screen point.
struct Haystack {
  Image image;
  Point origin;
};

enum class Failure { None, NeedleMissing, HaystackMissing, Unreadable, Unsupported };

bool isScreen(uview h) { return h == u"SCREEN"; }
bool isWindow(uview h) { return h.substr(0, kWindowPrefix.size()) == kWindowPrefix; }

platform::WindowSystem* desktopOf(RunContext& ctx) {
  platform::WindowSystem* ws = ctx.os().windows;
  if (ws->supported()) return ws;
  interp::reportUnsupported(ctx, u"Searching the screen");
  return nullptr;
}

// A bitmap file decoded; reports why when it is there but cannot be read.
std::optional<Image> loadBitmapFile(RunContext& ctx, uview file, uview what, Failure& failure) {
  auto bytes = ctx.os().files->readAll(file);
  if (!bytes) return std::nullopt;
  Image img;
  if (ustr why = decodeBitmap(*bytes, img); !why.empty()) {
    interp::performError(ctx, u"Cannot read " + ustr(what) + u" image file " + ustr(file) + u" (" + why + u")" +
                                  ustr(kCommands));
    failure = Failure::Unreadable;
    return std::nullopt;
  }
  return img;
}

// The screen or a window as a haystack. A window that is not found gives nothing, like a missing file:
// searching the whole screen instead would report matches the script never asked for.
std::optional<Haystack> captureHaystack(RunContext& ctx, uview haystack, Failure& failure) {
  platform::WindowSystem* ws = desktopOf(ctx);
  if (!ws) {
    failure = Failure::Unsupported;
    return std::nullopt;
  }
  platform::Rect area = ws->virtualScreen();
  if (isWindow(haystack)) {
    const platform::WindowHandle h = HandleForTitle(ctx, haystack.substr(kWindowPrefix.size()), 0);
    std::optional<platform::Rect> rect;
    if (h) rect = ws->windowRect(h);
    if (!rect) return std::nullopt;
    area = *rect;
  }
  auto img = ws->grab(area);
  if (!img) return std::nullopt;
  return Haystack{std::move(*img), {area.left, area.top}};
}

std::optional<Haystack> loadHaystack(RunContext& ctx, uview haystack, Failure& failure) {
  if (isScreen(haystack) || isWindow(haystack)) return captureHaystack(ctx, haystack, failure);
  auto img = loadBitmapFile(ctx, haystack, u"haystack", failure);
  if (!img) return std::nullopt;
  return Haystack{std::move(*img), {}};
}

struct Search {
  int count = 0;
  std::vector<Point> points;
  bool libraryFault = false;  // the external library is missing, has no FindMatch or faulted in it
};

Search ownSearch(RunContext& ctx, uview needleFile, uview haystack, int tolerance, int type) {
  Search out;
  out.count = -1;
  Failure failure = Failure::None;
  auto fail = [&](Failure f) {
    if (failure == Failure::None && f == Failure::NeedleMissing)
      interp::performError(ctx, u"Cannot find needle image file" + ustr(kCommands));
    else if (failure == Failure::None && f == Failure::HaystackMissing)
      interp::performError(ctx, u"Cannot find haystack image file" + ustr(kCommands));
    return out;
  };
  auto needle = loadBitmapFile(ctx, needleFile, u"needle", failure);
  if (!needle) return fail(Failure::NeedleMissing);
  auto hay = loadHaystack(ctx, haystack, failure);
  if (!hay) return fail(Failure::HaystackMissing);
  const ScanSetting scan =
      scanSetting(resolveParam(ctx, u"%FIP_SCANPIXELS%"), needle->width * needle->height, ctx.os().clock->monotonicMs());
  const auto found = findOccurrences(*needle, hay->image, tolerance, scan);
  out.points.reserve(found.size());
  for (const Point& p : found) {
    const Point r = referencePoint(p, needle->width, needle->height, type);
    out.points.push_back({r.x + hay->origin.x, r.y + hay->origin.y});
  }
  out.count = int(std::min<size_t>(found.size(), INT32_MAX));
  return out;
}

// The needle's size as the external mode reads it: a bitmap by ".bmp", a PNG by ".png", else 0 x 0.
Point needleSize(RunContext& ctx, uview file) {
  const ustr ext = upperAscii(file.substr(std::min(file.size(), file.rfind(u'.') == uview::npos ? file.size() : file.rfind(u'.'))));
  auto bytes = ctx.os().files->readAll(file);
  if (!bytes) return {};
  if (ext == u".BMP") {
    Image img;
    if (decodeBitmap(*bytes, img).empty()) return {img.width, img.height};
  } else if (ext == u".PNG" && bytes->size() >= 24 && bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
             bytes->compare(12, 4, "IHDR") == 0) {
    auto be32 = [&](size_t at) {
      uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t((*bytes)[at + i]);
      return int(std::min<uint32_t>(v, INT32_MAX));
    };
    return {be32(16), be32(20)};
  }
  return {};
}

Search externalSearch(RunContext& ctx, uview needleFile, uview haystack, uview toleranceText, int type) {
  Search out;
  auto& os = ctx.os();
  ustr hayFile(haystack);
  ustr tempFile;
  Point origin;
  if (isScreen(haystack) || isWindow(haystack)) {
    Failure failure = Failure::None;
    auto hay = captureHaystack(ctx, haystack, failure);
    if (failure == Failure::Unsupported) {
      out.count = -1;
      return out;
    }
    if (hay) {
      tempFile = os.files->makeTempFile(u"cxh");
      if (!tempFile.empty() && os.files->writeAll(tempFile, encodeBitmap24(hay->image)).empty()) {
        hayFile = tempFile;
        origin = hay->origin;
      }
    }
  }
  struct Cleanup {
    platform::FileSystem* fs;
    const ustr& file;
    ~Cleanup() {
      if (!file.empty()) fs->removeFile(file);
    }
  } cleanup{os.files, tempFile};

  if (!os.files->fileExists(needleFile) || !os.files->fileExists(hayFile)) {
    interp::performError(ctx, u"Cannot find image file" + ustr(kCommands));
    out.count = -1;
    return out;
  }
  platform::MatchLibrary* library = os.matchLibrary;
  if (!library) {
    interp::reportUnsupported(ctx, u"The external image matcher");
    out.count = -1;
    return out;
  }
  double tolerance = 0;
  if (!parseDecimal(trim(toleranceText), u'.', tolerance)) tolerance = 0;
  const platform::MatchCall call = library->findMatch(kLibrary, platform::toAnsi(os.files->fullPath(hayFile)),
                                                              platform::toAnsi(os.files->fullPath(needleFile)), tolerance,
                                                              "corvex");
  using S = platform::MatchCall::Status;
  if (call.status != S::Called) {
    // A fault inside the library is an error of the line, like a library without the export.
    interp::performError(ctx, call.status == S::NotLoaded ? u"Cannot find quorv.dll" : u"Error in quorv.dll");
    out.libraryFault = true;
    return out;
  }
  const int32_t value = call.value;
  if (value < 1) {
    out.count = value;
    return out;
  }
  const Point size = needleSize(ctx, needleFile);
  const Point r = referencePoint({int(value & 0xFFFF), int((uint32_t(value) >> 16) & 0xFFFF)}, size.x, size.y, type);
  out.points.push_back({r.x + origin.x, r.y + origin.y});
  out.count = 1;
  return out;
}

bool externalMode(RunContext& ctx, uview matchType) {
  return upperAscii(trim(matchType)) == u"CCOEFF" || upperAscii(trim(resolveParam(ctx, u"%FIP_MATCHTYPE%"))) == u"CCOEFF";
}

Search findImagePos(RunContext& ctx, uview needle, uview haystack, uview tolerance, uview type, uview matchType) {
  if (externalMode(ctx, matchType)) return externalSearch(ctx, needle, haystack, tolerance, vars::MyStrToInt(type));
  return ownSearch(ctx, needle, haystack, vars::MyStrToInt(tolerance), vars::MyStrToInt(type));
}

void storePoints(RunContext& ctx, uview xArray, uview yArray, const std::vector<Point>& points) {
  if (xArray.empty() || yArray.empty()) return;
  const vars::ArrayMember xm{xArray}, ym{yArray};
  for (size_t i = 0; i < points.size(); ++i) {
    const ustr suffix = u"_" + toDecimalUnsigned(i);
    vars::putVariable(ctx, ustr(xArray) + suffix, toDecimal(points[i].x), &xm);
    vars::putVariable(ctx, ustr(yArray) + suffix, toDecimal(points[i].y), &ym);
  }
  vars::putVariable(ctx, xArray, u"<array>", &xm);
  vars::putVariable(ctx, yArray, u"<array>", &ym);
}

// needle, haystack, tolerance, position type, X array, Y array, count var [, match type]
void cxFindImgPos(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr needle = resolveParam(ctx, takeParam(rest));
  const ustr haystack = resolveParam(ctx, takeParam(rest));
  const ustr tolerance = resolveParam(ctx, takeParam(rest));
  const ustr type = resolveParam(ctx, takeParam(rest));
  const ustr xArray = takeParam(rest), yArray = takeParam(rest), countVar = takeParam(rest);
  const ustr matchType = resolveParam(ctx, rest);
  const Search s = findImagePos(ctx, needle, haystack, tolerance, type, matchType);
  storePoints(ctx, xArray, yArray, s.points);
  vars::putVariable(ctx, countVar, toDecimal(s.count));
}

// needle [, tolerance [, match type]]
void cxWaitScreenImage(RunContext& ctx, const ustr& params) {
  if (!desktopOf(ctx)) return;
  uview rest = params;
  const ustr needle = resolveParam(ctx, takeParam(rest));
  ustr tolerance = u"0", matchType = u"EXACT";
  if (!rest.empty() || params.find(u',') != uview::npos) tolerance = resolveParam(ctx, takeParam(rest));
  if (!rest.empty()) matchType = resolveParam(ctx, rest);
  vars::putVariable(ctx, u"WSI_TIMEDOUT", u"FALSE");
  const Deadline deadline = deadlineIn(ctx, timeoutMs(ctx, resolveParam(ctx, u"%WSI_TIMEOUT%"), true));
  // A missing or faulty external library ends the wait: it cannot start working while we wait.
  const WaitEnd end = waitUntil(ctx, deadline, [&] {
    const Search s = findImagePos(ctx, needle, u"SCREEN", tolerance, u"0", matchType);
    vars::putVariable(ctx, u"WSI_RESULT", toDecimal(s.count));
    return s.count != 0 || s.libraryFault;
  });
  if (end == WaitEnd::TimedOut) {
    vars::putVariable(ctx, u"WSI_TIMEDOUT", u"TRUE");
    vars::putVariable(ctx, u"WSI_BITMAP", needle);
  }
}

// first bitmap, second bitmap, var: the percentage of equal pixels, -1 when a file is missing or the
// sizes differ.
void cxCompareBitmaps(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr first = resolveParam(ctx, takeParam(rest));
  const ustr second = resolveParam(ctx, takeParam(rest));
  const ustr var(rest);
  auto load = [&](uview file) -> std::optional<Image> {
    auto bytes = ctx.os().files->readAll(file);
    if (!bytes) return std::nullopt;
    Image img;
    if (ustr why = decodeBitmap(*bytes, img); !why.empty()) {
      interp::performError(ctx, u"Cannot read bitmap file " + ustr(file) + u" (" + why + u") in CompareBitmaps");
      return std::nullopt;
    }
    return img;
  };
  auto a = load(first);
  auto b = a ? load(second) : std::nullopt;
  int result = -1;
  if (a && b && a->width == b->width && a->height == b->height) result = equalPercent(*a, *b);
  vars::putVariable(ctx, var, toDecimal(result));
}

}  // namespace

std::span<const interp::HandlerEntry> imageHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxFindImgPos", cxFindImgPos},
      {"cxWaitScreenImage", cxWaitScreenImage},
      {"cxCompareBitmaps", cxCompareBitmaps},
  };
  return rows;
}

}  // namespace cx::desktop
