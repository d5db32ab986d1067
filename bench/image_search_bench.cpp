// The image matcher on a 1920x1080 haystack with a 50x50 needle: exact and with tolerance 20, on a
// noisy photo-like haystack and on a flat one, against OpenCV's matchTemplate on the same files
// (python3 with cv2). In the Windows build, a whole-screen search beside the grab of the screen.
#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "bench/bench.h"
#include "bench/bench_window.h"
#include "desktop/bitmap_image.h"
#include "desktop/image_search.h"
#include "platform/windows.h"

namespace cx::bench {
namespace {

using desktop::Image;

constexpr int kRounds = 5;

Image photoLike(int w, int h) {
  std::mt19937 rng(11);
  Image img{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto ch = [&](double fx, double fy, double phase) {
        const double v = 128 + 60 * std::sin(x * fx + phase) + 50 * std::cos(y * fy - phase) + int(rng() % 17) - 8;
        return uint32_t(std::clamp(v, 0.0, 255.0));
      };
      img.pixels[size_t(y) * size_t(w) + size_t(x)] = ch(0.013, 0.021, 0) | ch(0.007, 0.017, 1) << 8 | ch(0.019, 0.011, 2) << 16;
    }
  return img;
}

Image crop(const Image& src, int x0, int y0, int w, int h) {
  Image out{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.pixels.push_back(src.at(x0 + x, y0 + y));
  return out;
}

// A button-like needle: the background colour all round and a mark in its lower right, so that the
// top-left pixel and the first columns match the flat haystack everywhere.
Image flatNeedle(uint32_t background) {
  Image n{50, 50, std::vector<uint32_t>(2500, background)};
  for (int y = 30; y < 46; ++y)
    for (int x = 34; x < 48; ++x) n.pixels[size_t(y) * 50 + size_t(x)] = 0x2040C0 + uint32_t(x + y);
  return n;
}

template <class F>
double bestOf(F&& f) {
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, secondsSince(start));
  }
  return best;
}

std::string ms(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f ms", s * 1000);
  return b;
}

void write(const std::filesystem::path& p, const Image& img) {
  std::ofstream(p, std::ios::binary) << desktop::encodeBitmap24(img);
}

// OpenCV's best time for matchTemplate (squared differences) on the two files; negative when it
// cannot run.
double openCvSeconds(const std::filesystem::path& hay, const std::filesystem::path& needle) {
#ifdef _WIN32
  return -1;
#else
  const std::string program =
      "import cv2,sys,time\n"
      "h=cv2.imread(sys.argv[1]); n=cv2.imread(sys.argv[2]); b=9\n"
      "for _ in range(5):\n"
      "  s=time.perf_counter(); r=cv2.matchTemplate(h,n,cv2.TM_SQDIFF); b=min(b,time.perf_counter()-s)\n"
      "print(b)";
  const std::string command = "/usr/bin/python3 -c \"" + program + "\" \"" + hay.string() + "\" \"" + needle.string() + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  double t = -1;
  char line[80] = {};
  if (!std::fgets(line, sizeof line, pipe) || std::sscanf(line, "%lf", &t) != 1) t = -1;
  pclose(pipe);
  return t;
#endif
}

void imageSearch() {
  const auto dir = std::filesystem::temp_directory_path();
  const Image photo = photoLike(1920, 1080);
  const Image photoNeedle = crop(photo, 1400, 700, 50, 50);
  Image flat{1920, 1080, std::vector<uint32_t>(size_t(1920) * 1080, 0xD8D8D8)};
  const Image button = flatNeedle(0xD8D8D8);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) flat.pixels[size_t(900 + y) * 1920 + size_t(1500 + x)] = button.at(x, y);
  struct Case {
    const char* name;
    const Image& hay;
    const Image& needle;
  } cases[] = {{"photo", photo, photoNeedle}, {"flat", flat, button}};
  for (const Case& c : cases) {
    const auto hayFile = dir / (std::string("corvex_fip_") + c.name + "_hay.bmp");
    const auto needleFile = dir / (std::string("corvex_fip_") + c.name + "_needle.bmp");
    write(hayFile, c.hay);
    write(needleFile, c.needle);
    const double cv = openCvSeconds(hayFile, needleFile);
    for (int tol : {0, 20}) {
      size_t found = 0;
      const double ours = bestOf([&] { found = desktop::findOccurrences(c.needle, c.hay, tol, {}).size(); });
      const std::string what = std::string("image search 1920x1080 / 50x50 ") + c.name + " tolerance " + std::to_string(tol);
      std::string figure = ms(ours) + ", " + std::to_string(found) + " found";
      if (cv > 0) {
        char r[160];
        std::snprintf(r, sizeof r, "; OpenCV matchTemplate %s; ours / OpenCV %.3f (target <= 0.25)", ms(cv).c_str(), ours / cv);
        figure += r;
      }
      report(what, figure);
    }
    std::filesystem::remove(hayFile);
    std::filesystem::remove(needleFile);
  }
#ifdef _WIN32
  // The screen shows a photo-like picture in a window of ours (a black screen would match a black
  // needle everywhere); the needle is cut from the middle of a grab of it.
  platform::WindowSystem& ws = platform::systemWindows();
  const platform::Rect screen = ws.virtualScreen();
  const Image picture = photoLike(screen.right - screen.left, screen.bottom - screen.top);
  std::atomic<bool> done{false}, shown{false};
  std::thread painter([&] { showPictureUntil(picture, done, [&] { shown = true; }); });
  while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the display server has drawn it
  std::optional<platform::ScreenImage> shot;
  const double grab = bestOf([&] { shot = ws.grab(screen); });
  if (shot && shot->width >= 50 && shot->height >= 50) {
    const Image needle = crop(*shot, shot->width / 2, shot->height / 2, 50, 50);
    size_t found = 0;
    const double search = bestOf([&] {
      auto img = ws.grab(screen);
      found = desktop::findOccurrences(needle, *img, 0, {}).size();
    });
    report("whole-screen search " + std::to_string(shot->width) + "x" + std::to_string(shot->height) + " showing a picture",
           ms(search) + " (grab alone " + ms(grab) + "), " + std::to_string(found) + " found");
  }
  done = true;
  painter.join();
#endif
}

const Registrar reg("images", imageSearch);

}  // namespace
}  // namespace cx::bench
