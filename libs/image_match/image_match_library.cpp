// The external image-matching library loaded by the image commands in their "CCOEFF" mode:
//   int32_t FindMatch(const char* haystack, const char* needle, double threshold, const char* token)
// with the standard Windows calling convention. Both files are Windows bitmaps. The score of a
// position is the normalised correlation coefficient of the needle and the haystack under it (on grey
// values, -1..1); the best position is returned as x + y * 65536 when its score reaches the threshold,
// else 0 (no match); -1 when a file cannot be read. The token is not used.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "desktop/bitmap_image.h"

#ifdef _WIN32
#define MATCH_EXPORT extern "C" __declspec(dllexport)
#define MATCH_CALL __stdcall
#else
#define MATCH_EXPORT extern "C" __attribute__((visibility("default")))
#define MATCH_CALL
#endif

namespace {

struct Grey {
  int w = 0, h = 0;
  std::vector<float> v;
};

bool load(const char* file, Grey& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cx::desktop::Image img;
  if (!cx::desktop::decodeBitmap(bytes, img).empty()) return false;
  out.w = img.width;
  out.h = img.height;
  out.v.resize(img.pixels.size());
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    const uint32_t p = img.pixels[i];
    out.v[i] = 0.299f * float(p & 0xFF) + 0.587f * float((p >> 8) & 0xFF) + 0.114f * float((p >> 16) & 0xFF);
  }
  return true;
}

struct Best {
  double score = -2;
  int x = 0, y = 0;
};

}  // namespace

MATCH_EXPORT int32_t MATCH_CALL FindMatch(const char* haystack, const char* needle, double threshold, const char*) {
  Grey hay, n;
  if (!haystack || !needle || !load(haystack, hay) || !load(needle, n)) return -1;
  if (n.w == 0 || n.h == 0 || n.w > hay.w || n.h > hay.h) return 0;
  const size_t count = size_t(n.w) * size_t(n.h);
  double mean = 0;
  for (float f : n.v) mean += f;
  mean /= double(count);
  std::vector<float> t(count);
  double tNorm = 0;
  for (size_t i = 0; i < count; ++i) {
    t[i] = float(n.v[i] - mean);
    tNorm += double(t[i]) * t[i];
  }
  // Sums and squared sums of the haystack by summed-area tables give each window's mean and spread.
  const int W = hay.w, H = hay.h;
  std::vector<double> s(size_t(W + 1) * size_t(H + 1)), q(s.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double v = hay.v[size_t(y) * size_t(W) + size_t(x)];
      const size_t i = size_t(y + 1) * size_t(W + 1) + size_t(x + 1);
      s[i] = v + s[i - 1] + s[i - size_t(W + 1)] - s[i - size_t(W + 1) - 1];
      q[i] = v * v + q[i - 1] + q[i - size_t(W + 1)] - q[i - size_t(W + 1) - 1];
    }
  auto area = [&](const std::vector<double>& a, int x, int y) {
    const size_t r0 = size_t(y) * size_t(W + 1), r1 = size_t(y + n.h) * size_t(W + 1);
    return a[r1 + size_t(x + n.w)] - a[r1 + size_t(x)] - a[r0 + size_t(x + n.w)] + a[r0 + size_t(x)];
  };
  const int rows = H - n.h + 1;
  const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
  std::vector<Best> best(threads);
  auto work = [&](unsigned k) {
    for (int y = int(k); y < rows; y += int(threads))
      for (int x = 0; x + n.w <= W; ++x) {
        double cross = 0;
        for (int r = 0; r < n.h; ++r) {
          const float* a = t.data() + size_t(r) * size_t(n.w);
          const float* b = hay.v.data() + size_t(y + r) * size_t(W) + size_t(x);
          float acc = 0;
          for (int i = 0; i < n.w; ++i) acc += a[i] * b[i];
          cross += acc;
        }
        const double var = area(q, x, y) - area(s, x, y) * area(s, x, y) / double(count);
        const double denom = std::sqrt(std::max(var, 0.0) * tNorm);
        // A flat window or a flat needle correlates with nothing, except a flat needle on a flat window.
        const double score = denom > 1e-9 ? cross / denom : (var < 1e-9 && tNorm < 1e-9 ? 1.0 : 0.0);
        Best& b = best[k];
        if (score > b.score || (score == b.score && (y < b.y || (y == b.y && x < b.x)))) b = {score, x, y};
      }
  };
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < threads; ++k) pool.emplace_back(work, k);
  work(0);
  for (auto& th : pool) th.join();
  Best top = best[0];
  for (const Best& b : best)
    if (b.score > top.score || (b.score == top.score && (b.y < top.y || (b.y == top.y && b.x < top.x)))) top = b;
  if (top.score < threshold || top.x > 0xFFFF || top.y > 0x7FFF) return 0;
  return int32_t(top.x) | int32_t(top.y) << 16;
}
