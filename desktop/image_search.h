// The image matcher: where a needle image occurs in a haystack image, pixel by pixel. Pure: no
// screen, no files. Matches are listed by column, then by row (x first, then y), overlapping ones
// included, whatever order the work is done in.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/windows.h"

namespace cx::desktop {

using Image = platform::ScreenImage;
using platform::Point;

// The pixel comparison: the tolerance is clamped to 0..255; 0 and 1 demand equal colours, otherwise
// each channel must differ by less than the tolerance.
bool ColourMatches(uint32_t a, uint32_t b, int tolerance);

struct ScanSetting {
  // Every needle pixel is compared; otherwise `samples` randomly chosen pixels (with repetition) are
  // compared at each position whose top-left pixel matches.
  bool all = true;
  int samples = 0;
  uint64_t seed = 0;  // seeds the random choice
};

// The scan setting a text names: "ALL", or a number n giving n + 1 samples with n limited to the
// needle's pixel count, then raised to at least 50. Anything that is not a number counts as 0.
ScanSetting scanSetting(uview text, int needlePixels, uint64_t seed);

// The top-left corners of every occurrence. A needle larger than the haystack, or an empty needle,
// occurs nowhere. threads 0: as many as the machine has.
std::vector<Point> findOccurrences(const Image& needle, const Image& haystack, int tolerance, const ScanSetting& scan,
                                   unsigned threads = 0);

// The point a position type reports for an occurrence at topLeft of a w x h needle (0 or any value
// outside 1..8: the top-left corner itself).
Point referencePoint(Point topLeft, int w, int h, int type);

// The share of equal pixels of two images of one size, in whole percent (cut off); 100 for two
// empty images.
int equalPercent(const Image& a, const Image& b);

}  // namespace cx::desktop
