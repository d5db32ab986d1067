#include "desktop/image_search.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "vars/numconv.h"

namespace cx::desktop {

namespace {

// Four pixels at a time: each byte is one channel (the fourth byte of a pixel is always 0), so the
// per-channel tolerance test is a byte-wise absolute difference compared with the allowed difference.
typedef uint8_t V16 __attribute__((vector_size(16)));
typedef uint32_t V4 __attribute__((vector_size(16)));
typedef uint64_t V2 __attribute__((vector_size(16)));

inline V16 load4(const uint32_t* p) {
  V16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline V16 splat(uint8_t b) { return V16{} + b; }
inline V16 splatPixel(uint32_t px) {
  V4 v = V4{} + px;
  return V16(v);
}
// Bytes whose channels differ by more than the allowed difference are non-zero.
inline V16 badBytes(V16 a, V16 b, V16 allowed) {
  const V16 diff = (a > b) ? V16(a - b) : V16(b - a);
  return V16(diff > allowed);
}
inline bool anySet(V16 v) {
  const V2 w = V2(v);
  return (w[0] | w[1]) != 0;
}

// The largest channel difference allowed by a tolerance: "less than t" on each side.
uint8_t allowedDifference(int tolerance) {
  tolerance = std::clamp(tolerance, 0, 255);
  return uint8_t(tolerance <= 1 ? 0 : tolerance - 1);
}

inline bool pixelMatches(uint32_t a, uint32_t b, uint32_t allowed) {
  if (a == b) return true;
  if (allowed == 0) return false;
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
    if (uint32_t(ca > cb ? ca - cb : cb - ca) > allowed) return false;
  }
  return true;
}

class Scan {
 public:
  Scan(const Image& needle, const Image& haystack, int tolerance, const ScanSetting& setting)
      : n_(needle), h_(haystack), setting_(setting), allowed_(allowedDifference(tolerance)) {
    maxX_ = h_.width - n_.width;
    maxY_ = h_.height - n_.height;
    first_ = n_.pixels[0];
    if (setting_.all) chooseProbes();
  }

  int columns() const { return maxX_ + 1; }
  int rows() const { return maxY_ + 1; }

  // The occurrences whose x lies in [x0, x1), by x then y.
  std::vector<Point> run(int x0, int x1, uint64_t seed) const {
    std::mt19937_64 random(seed);
    std::vector<Point> found;
    const V16 firstv = splatPixel(first_), allowedv = splat(allowed_);
    for (int y = 0; y <= maxY_; ++y) {
      const uint32_t* row = h_.pixels.data() + size_t(y) * size_t(h_.width);
      int x = x0;
      for (; x + 4 <= x1; x += 4) {
        // The top-left pixel first, four positions at once; most positions end here.
        const V4 bad = V4(badBytes(load4(row + x), firstv, allowedv));
        if ((bad[0] && bad[1] && bad[2] && bad[3])) continue;
        for (int lane = 0; lane < 4; ++lane)
          if (bad[lane] == 0 && candidate(x + lane, y, random)) found.push_back({x + lane, y});
      }
      for (; x < x1; ++x)
        if (pixelMatches(row[x], first_, allowed_) && candidate(x, y, random)) found.push_back({x, y});
    }
    return byColumn(found, x0, x1);
  }

 private:
  // Pixels tried before the full comparison: those least like the top-left pixel (where the haystack
  // is flat and matches the top-left pixel, these fail at once) and a few spread over the needle.
  void chooseProbes() {
    const int w = n_.width, h = n_.height;
    std::vector<std::pair<int, int>> byDistance;  // (-distance, index)
    byDistance.reserve(n_.pixels.size());
    for (size_t i = 1; i < n_.pixels.size(); ++i) {
      const uint32_t a = n_.pixels[i];
      int d = 0;
      for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((first_ >> shift) & 0xFF)));
      byDistance.push_back({-d, int(i)});
    }
    const size_t take = std::min<size_t>(3, byDistance.size());
    std::partial_sort(byDistance.begin(), byDistance.begin() + take, byDistance.end());
    for (size_t i = 0; i < take; ++i) addProbe(byDistance[i].second % w, byDistance[i].second / w);
    addProbe(w / 2, h / 2);
    addProbe(w - 1, h - 1);
    addProbe(w / 3, (2 * h) / 3);
    addProbe((2 * w) / 3, h / 3);
  }
  void addProbe(int x, int y) {
    const Point p{x, y};
    if ((x == 0 && y == 0) || std::find(probes_.begin(), probes_.end(), p) != probes_.end()) return;
    probes_.push_back(p);
  }

  bool candidate(int x, int y, std::mt19937_64& random) const {
    const size_t hw = size_t(h_.width);
    const uint32_t* base = h_.pixels.data() + size_t(y) * hw + size_t(x);
    if (!setting_.all) {
      std::uniform_int_distribution<int> col(0, n_.width - 1), row(0, n_.height - 1);
      for (int i = 0; i < setting_.samples; ++i) {
        const int cx = col(random), cy = row(random);
        if (!pixelMatches(n_.at(cx, cy), base[size_t(cy) * hw + size_t(cx)], allowed_)) return false;
      }
      return true;
    }
    for (const Point& p : probes_)
      if (!pixelMatches(n_.at(p.x, p.y), base[size_t(p.y) * hw + size_t(p.x)], allowed_)) return false;
    const V16 allowedv = splat(allowed_);
    const int w = n_.width;
    for (int r = 0; r < n_.height; ++r) {
      const uint32_t* a = n_.pixels.data() + size_t(r) * size_t(w);
      const uint32_t* b = base + size_t(r) * hw;
      V16 bad{};
      int i = 0;
      for (; i + 4 <= w; i += 4) bad |= badBytes(load4(a + i), load4(b + i), allowedv);
      if (anySet(bad)) return false;
      for (; i < w; ++i)
        if (!pixelMatches(a[i], b[i], allowed_)) return false;
    }
    return true;
  }

  // Found row by row; a stable counting sort by column gives the column-major order.
  static std::vector<Point> byColumn(const std::vector<Point>& found, int x0, int x1) {
    std::vector<size_t> start(size_t(x1 - x0) + 1, 0);
    for (const Point& p : found) ++start[size_t(p.x - x0) + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<Point> out(found.size());
    for (const Point& p : found) out[start[size_t(p.x - x0)]++] = p;
    return out;
  }

  const Image& n_;
  const Image& h_;
  ScanSetting setting_;
  uint8_t allowed_;
  int maxX_ = 0, maxY_ = 0;
  uint32_t first_ = 0;
  std::vector<Point> probes_;
};

}  // namespace

bool ColourMatches(uint32_t a, uint32_t b, int tolerance) { return pixelMatches(a, b, allowedDifference(tolerance)); }

ScanSetting scanSetting(uview text, int needlePixels, uint64_t seed) {
  ScanSetting s;
  s.seed = seed;
  if (upperAscii(trim(text)) == u"ALL") return s;
  s.all = false;
  int n = vars::MyStrToInt(text);
  n = std::min(n, needlePixels);
  n = std::max(n, 50);
  s.samples = n + 1;
  return s;
}

std::vector<Point> findOccurrences(const Image& needle, const Image& haystack, int tolerance, const ScanSetting& scan,
                                   unsigned threads) {
  if (needle.width <= 0 || needle.height <= 0 || needle.width > haystack.width || needle.height > haystack.height)
    return {};
  const Scan s(needle, haystack, tolerance, scan);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const int columns = s.columns();
  // Small searches are not worth a thread; large ones are cut into more strips than threads so that a
  // strip rich in candidates does not leave the other threads idle.
  const uint64_t work = uint64_t(columns) * uint64_t(s.rows());
  if (threads == 1 || work < 65536) return s.run(0, columns, scan.seed);
  const int strips = std::min(columns, int(threads) * 8);
  std::vector<std::vector<Point>> parts(static_cast<size_t>(strips));
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int i; (i = next.fetch_add(1)) < strips;) {
      const int x0 = int(int64_t(columns) * i / strips), x1 = int(int64_t(columns) * (i + 1) / strips);
      parts[size_t(i)] = s.run(x0, x1, scan.seed + uint64_t(i));
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
  std::vector<Point> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Point referencePoint(Point p, int w, int h, int type) {
  switch (type) {
    case 1: return {p.x + w / 2, p.y + h / 2};
    case 2: return {p.x + w, p.y};
    case 3: return {p.x, p.y + h};
    case 4: return {p.x + w, p.y + h};
    case 5: return {p.x + w / 2, p.y};
    case 6: return {p.x + w / 2, p.y + h};
    case 7: return {p.x, p.y + h / 2};
    case 8: return {p.x + w, p.y + h / 2};
    default: return p;
  }
}

int equalPercent(const Image& a, const Image& b) {
  const size_t total = a.pixels.size();
  if (total == 0) return 100;
  size_t equal = 0;
  for (size_t i = 0; i < total; ++i) equal += a.pixels[i] == b.pixels[i];
  return int(uint64_t(equal) * 100 / total);
}

}  // namespace cx::desktop
