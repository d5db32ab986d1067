// The image matcher against the plain scan it must equal, and the image commands on bitmap files,
// the fake screen and a fake external matcher.
#include <random>

#include "desktop/bitmap_image.h"
#include "desktop/image_search.h"
#include "platform/match_library.h"
#include "tests/unit/script_harness.h"

namespace cx::test {
namespace {

using desktop::Image;
using platform::Point;

// Pixels are stored row after row, width times height. The sizes are multiplied as size_t so large
// images cannot overflow int.
Image solid(int w, int h, uint32_t colour) { return Image{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), colour)}; }

// Puts src's top-left at (x0, y0) with no bounds check, so callers must keep src inside dst.
void paste(Image& dst, const Image& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) dst.pixels[size_t(y0 + y) * size_t(dst.width) + size_t(x0 + x)] = src.at(x, y);
}

// Each of the three low bytes gets its own draw of 0 to levels-1. A small levels value gives few
// colours and therefore many near matches.
Image noise(int w, int h, std::mt19937& rng, uint32_t levels = 256) {
  Image img = solid(w, h, 0);
  for (auto& p : img.pixels) p = (rng() % levels) | (rng() % levels) << 8 | (rng() % levels) << 16;
  return img;
}

// Copies the w by h block starting at (x0, y0), which must lie inside src.
Image crop(const Image& src, int x0, int y0, int w, int h) {
  Image out = solid(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.pixels[size_t(y) * size_t(w) + size_t(x)] = src.at(x0 + x, y0 + y);
  return out;
}

// The scan exactly as the command is defined: columns outermost, the top-left pixel first, then every
// needle pixel column by column.
std::vector<Point> plainScan(const Image& n, const Image& h, int tol) {
  std::vector<Point> out;
  // A needle larger in either dimension has no position. A needle equal in size has exactly one,
  // at (0, 0).
  if (n.width > h.width || n.height > h.height) return out;
  // x is outermost, so results come column by column and top to bottom within a column. A 4-wide
  // needle in a 10-wide haystack tries x from 0 to 6.
  for (int x = 0; x <= h.width - n.width; ++x)
    for (int y = 0; y <= h.height - n.height; ++y) {
      // The top-left pixel is compared first as a quick reject before the full comparison.
      if (!desktop::ColourMatches(n.at(0, 0), h.at(x, y), tol)) continue;
      bool ok = true;
      // The full comparison compares (0, 0) again and stops at the first mismatch through ok.
      for (int i = 0; i < n.width && ok; ++i)
        for (int j = 0; j < n.height && ok; ++j) ok = desktop::ColourMatches(n.at(i, j), h.at(x + i, y + j), tol);
      if (ok) out.push_back({x, y});
    }
  return out;
}

// The rows show that a match needs every channel's difference below tol. A difference of 1 fails
// at 1 and passes at 2; 0x0C against 0x10 differs by 4 and passes at 5; 255 apart fails even at
// 255; a negative tol rejects a difference of 1.
TEST(ImageMatcher, ColourComparisonAtTheToleranceEdges) {
  struct Row {
    uint32_t a, b;
    int tol;
    bool match;
  } rows[] = {
      {0x102030, 0x102030, 0, true},  {0x102030, 0x102031, 0, false}, {0x102030, 0x102031, 1, false},
      {0x102030, 0x102031, 2, true},  {0x102030, 0x112030, 2, true},  {0x102030, 0x122030, 2, false},
      {0x102030, 0x142034, 5, true},  {0x102030, 0x152030, 5, false}, {0x0C2030, 0x102030, 5, true},
      {0x000000, 0xFFFFFF, 255, false}, {0x000000, 0xFEFEFE, 255, true}, {0x000000, 0xFEFEFE, 9999, true},
      {0x000000, 0x000001, -5, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.a << " " << r.b << std::dec << " t=" << r.tol);
    EXPECT_EQ(desktop::ColourMatches(r.a, r.b, r.tol), r.match);
    // Swapped arguments must agree, so the comparison is symmetric.
    EXPECT_EQ(desktop::ColourMatches(r.b, r.a, r.tol), r.match);
  }
}

// Random haystacks with planted, overlapping and border occurrences, few colours so that near matches
// abound: every tolerance, with and without threads, gives the plain scan's list exactly.
TEST(ImageMatcher, EqualsThePlainScanInOrderAndContent) {
  // The fixed seed makes all 60 rounds identical on every run.
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Haystacks are 5 to 124 pixels wide and 5 to 94 high.
    const int hw = 5 + int(rng() % 120), hh = 5 + int(rng() % 90);
    // Every third round uses 2 values per channel, the others 6.
    Image hay = noise(hw, hh, rng, round % 3 == 0 ? 2 : 6);
    // Each side runs from 1 to min(side, 9), so the needle always fits.
    const int nw = 1 + int(rng() % std::min(hw, 9)), nh = 1 + int(rng() % std::min(hh, 9));
    // The crop origin keeps the needle inside the haystack, so it occurs at its source spot unless
    // a paste below overlaps that spot.
    Image needle = crop(hay, int(rng() % uint32_t(hw - nw + 1)), int(rng() % uint32_t(hh - nh + 1)), nw, nh);
    paste(hay, needle, hw - nw, hh - nh);  // at the bottom-right border
    paste(hay, needle, 0, hh - nh);        // at the left border
    for (int tol : {0, 1, 2, 5}) {
      const auto expected = plainScan(needle, hay, tol);
      // {} is the default scan setting; the sampled-scan test shows it compares every needle
      // pixel.
      for (unsigned threads : {1u, 3u})
        EXPECT_EQ(desktop::findOccurrences(needle, hay, tol, {}, threads), expected) << "tol " << tol << " threads " << threads;
    }
  }
}

TEST(ImageMatcher, LargeSearchesSplitAcrossThreadsKeepColumnOrder) {
  // A flat background with a needle whose first columns are background too: the case where the top-left
  // pixel lets almost every position through.
  Image hay = solid(700, 400, 0x808080);
  Image needle = solid(30, 30, 0x808080);
  // The marked block fills columns 20 to 29 and rows 10 to 19, so only the right third of the
  // needle differs from the grey.
  for (int y = 10; y < 20; ++y)
    for (int x = 20; x < 30; ++x) needle.pixels[size_t(y) * 30 + size_t(x)] = 0x0000FF;
  paste(hay, needle, 650, 10);
  paste(hay, needle, 5, 300);
  paste(hay, needle, 5, 40);
  paste(hay, needle, 300, 200);
  // Sorted by x and then y whatever the order of pasting, so both hits at x = 5 come first, y 40
  // before y 300.
  const std::vector<Point> want = {{5, 40}, {5, 300}, {300, 200}, {650, 10}};
  EXPECT_EQ(desktop::findOccurrences(needle, hay, 0, {}, 4), want);
  // The block's channels differ from grey by far more than 3, so tolerance 3 admits no further
  // positions.
  EXPECT_EQ(desktop::findOccurrences(needle, hay, 3, {}, 2), want);
  // Overlapping occurrences of a flat needle are all listed, column by column.
  const auto all = desktop::findOccurrences(solid(2, 2, 0x808080), solid(300, 300, 0x808080), 0, {}, 4);
  // A 2-wide needle has 300 - 2 + 1 = 299 positions per axis, which makes 89401 in all.
  ASSERT_EQ(all.size(), 299u * 299u);
  EXPECT_EQ(all[0], (Point{0, 0}));
  // y advances first within column 0, so index 299 is the first position of column 1.
  EXPECT_EQ(all[1], (Point{0, 1}));
  EXPECT_EQ(all[299], (Point{1, 0}));
  EXPECT_EQ(all.back(), (Point{298, 298}));
}

// A needle wider, taller or empty gives no result. Equal sizes give exactly one, at (0, 0).
TEST(ImageMatcher, SizesThatCannotMatch) {
  EXPECT_TRUE(desktop::findOccurrences(solid(5, 2, 1), solid(4, 9, 1), 0, {}).empty());
  EXPECT_TRUE(desktop::findOccurrences(solid(2, 5, 1), solid(9, 4, 1), 0, {}).empty());
  EXPECT_TRUE(desktop::findOccurrences(Image{}, solid(9, 4, 1), 0, {}).empty());
  EXPECT_EQ(desktop::findOccurrences(solid(4, 4, 1), solid(4, 4, 1), 0, {}).size(), 1u);
}

TEST(ImageMatcher, SampledScanComparesTheTopLeftAndItsSamples) {
  // A needle differing from its place only in one pixel: found by some sampled scans, never by the
  // full scan; a needle matching nowhere in its top-left pixel is never found.
  Image hay = solid(40, 40, 0x111111);
  Image needle = solid(10, 10, 0x111111);
  // Index 55 is row 5, column 5 of the 10-wide needle. The haystack is flat, so every other needle
  // pixel matches at every position.
  needle.pixels[55] = 0x222222;
  EXPECT_TRUE(desktop::findOccurrences(needle, hay, 0, {}).empty());
  EXPECT_EQ(desktop::scanSetting(u"ALL", 100, 1).all, true);
  // "ALL" selects the full scan. By these rows, a text that is not a number gets the same sample
  // count as a number below the lowest setting.
  EXPECT_EQ(desktop::scanSetting(u"10", 100, 1).samples, 51);     // raised to 50
  EXPECT_EQ(desktop::scanSetting(u"5000", 100, 1).samples, 101);  // limited to the pixel count
  EXPECT_EQ(desktop::scanSetting(u"x", 100, 1).samples, 51);
  const auto sampled = desktop::findOccurrences(needle, hay, 0, desktop::scanSetting(u"50", 100, 3));
  // A 10 by 10 needle has 31 × 31 = 961 positions in 40 by 40. The sampled scan reports some of
  // them but not every one.
  EXPECT_GT(sampled.size(), 0u);
  EXPECT_LT(sampled.size(), 31u * 31u);
  // Once the top-left pixel differs from the flat haystack, every position fails the first check,
  // whatever the samples.
  needle.pixels[0] = 0x333333;
  EXPECT_TRUE(desktop::findOccurrences(needle, hay, 0, desktop::scanSetting(u"50", 100, 3)).empty());
}

// By the table: type 0 and type 9 are the top-left corner, 1 the centre, 2 to 4 the other corners,
// 5 and 6 the top and bottom middles, 7 and 8 the left and right middles.
TEST(ImageMatcher, PositionTypes) {
  const Point p{100, 200};
  const Point want[] = {{100, 200}, {105, 205}, {110, 200}, {100, 210}, {110, 210},
                        {105, 200}, {105, 210}, {100, 205}, {110, 205}, {100, 200}};
  for (int type = 0; type <= 9; ++type) EXPECT_EQ(desktop::referencePoint(p, 10, 10, type), want[type]) << type;
  // Halves are rounded down: 11 / 2 = 5 and 7 / 2 = 3 give (105, 203).
  EXPECT_EQ(desktop::referencePoint(p, 11, 7, 1), (Point{105, 203}));
  // An unknown type returns the point unchanged.
  EXPECT_EQ(desktop::referencePoint(p, 10, 10, -1), p);
}

// --- Bitmap files -----------------------------------------------------------------------------------

std::string le(uint32_t v, int n) {
  std::string s;
  // Little-endian: byte i holds bits 8i to 8i+7, so le(54, 4) is 54, 0, 0, 0.
  for (int i = 0; i < n; ++i) s += char(v >> (8 * i));
  return s;
}

// A bitmap file with a 40-byte header; extra goes between the header and the pixels (palette, masks).
std::string bmp(int w, int h, int bpp, const std::string& pixels, const std::string& extra = "", uint32_t compression = 0) {
  // File header: the signature, the total size, four reserved zero bytes and the pixel offset,
  // which is 14 + 40 header bytes plus extra.
  std::string s = "BM" + le(uint32_t(54 + extra.size() + pixels.size()), 4) + le(0, 4) + le(uint32_t(54 + extra.size()), 4);
  // Info header: size 40, width, height (negative for top-down), one plane, bits per pixel,
  // compression, image size, two resolutions, a palette count for depths up to 8 at four bytes per
  // entry, and important colours.
  s += le(40, 4) + le(uint32_t(w), 4) + le(uint32_t(h), 4) + le(1, 2) + le(uint32_t(bpp), 2) + le(compression, 4) +
       le(uint32_t(pixels.size()), 4) + le(0, 4) + le(0, 4) + le(bpp <= 8 ? uint32_t(extra.size() / 4) : 0, 4) + le(0, 4);
  return s + extra + pixels;
}

TEST(BitmapFiles, DecodesEveryDepthToColours) {
  struct Row {
    const char* name;
    std::string file;
    std::vector<uint32_t> pixels;  // row by row from the top
  } rows[] = {
      // 24 bits, bottom-up, rows padded to four bytes.
      {"24", bmp(2, 2, 24, std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16)),
       {0x070809, 0x0A0B0C, 0x010203, 0x040506}},
      // 24 bits, top-down (negative height).
      {"24 top-down", bmp(1, -2, 24, std::string("\x01\x02\x03\0\x04\x05\x06\0", 8)), {0x010203, 0x040506}},
      // 8 bits through a palette; an index past the table reads black.
      {"8", bmp(3, 1, 8, std::string("\x01\x00\x05\0", 4), le(0x00AABBCC, 4) + le(0x00112233, 4)),
       {0x332211, 0xCCBBAA, 0}},
      {"1", bmp(3, 1, 1, std::string("\xA0\0\0\0", 4), le(0, 4) + le(0x00FFFFFF, 4)), {0xFFFFFF, 0, 0xFFFFFF}},
      {"4", bmp(2, 1, 4, std::string("\x10\0\0\0", 4), le(0x000000FF, 4) + le(0x0000FF00, 4)), {0x00FF00, 0xFF0000}},
      // 16 bits, 5-5-5 by default: 0x7FFF is white, 0x001F full blue.
      {"16", bmp(2, 1, 16, std::string("\xFF\x7F\x1F\x00", 4)), {0xFFFFFF, 0xFF0000}},
      // 16 bits with 5-6-5 masks.
      {"16 masks", bmp(1, 1, 16, std::string("\xE0\x07\0\0", 4), le(0xF800, 4) + le(0x07E0, 4) + le(0x001F, 4), 3),
       {0x00FF00}},
      {"32", bmp(1, 1, 32, std::string("\x01\x02\x03\xFF", 4)), {0x010203}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Image img;
    // decodeBitmap returns an empty text on success and an error text otherwise.
    ASSERT_EQ(toUtf8(desktop::decodeBitmap(r.file, img)), "");
    EXPECT_EQ(img.pixels, r.pixels);
  }
  Image back;
  const Image src{3, 2, {1, 2, 3, 0x10203, 0xFFFFFF, 0x800000}};
  // An encode followed by a decode gives the same pixels. A width of 3 makes 9 bytes a row, padded
  // to 12.
  ASSERT_EQ(toUtf8(desktop::decodeBitmap(desktop::encodeBitmap24(src), back)), "");
  EXPECT_EQ(back.pixels, src.pixels);
}

TEST(BitmapFiles, HostileHeadersAreRefused) {
  const std::string good = bmp(2, 2, 24, std::string(16, '\0'));
  std::string hugeWidth = good, farOffset = good, hugePalette = bmp(1, 1, 8, std::string(4, '\0'));
  // Offset 18 is the width field: the 14 file-header bytes plus 4 for the header size.
  hugeWidth.replace(18, 4, le(0x7FFFFFFF, 4));
  // Offset 10 holds the pixel offset, pointing here far past the end of the file.
  farOffset.replace(10, 4, le(0xFFFFFFF0, 4));
  // Offset 46 (14 + 32) is the palette count, here far more entries than the file holds.
  hugePalette.replace(46, 4, le(100000, 4));
  // Compression 1 with 8 bits is run-length coding, given here with a full 1024-byte palette, and
  // it is refused all the same.
  std::string rle = bmp(2, 2, 8, std::string(8, '\0'), std::string(1024, '\0'), 1);
  // Also empty input, a bare signature, files cut inside the header or by one pixel byte, and a
  // wrong signature.
  const std::string cases[] = {"", "BM", good.substr(0, 30), good.substr(0, good.size() - 1), "XX" + good.substr(2),
                               hugeWidth, farOffset, hugePalette, rle};
  for (const std::string& c : cases) {
    Image img;
    EXPECT_NE(toUtf8(desktop::decodeBitmap(c, img)), "") << c.size();
    // A refused file leaves img without pixels rather than half filled.
    EXPECT_TRUE(img.pixels.empty());
  }
}

// --- The commands ---------------------------------------------------------------------------------

class FakeMatchLibrary : public platform::MatchLibrary {
 public:
  platform::MatchCall findMatch(uview library, const std::string& haystack, const std::string& needle, double tolerance,
                                const std::string&) override {
    // Each call is recorded as library, haystack, needle and tolerance; std::to_string prints the
    // tolerance with six decimals.
    calls.push_back(toUtf8(library) + " " + haystack + " " + needle + " " + std::to_string(tolerance));
    return answer;
  }
  platform::MatchCall answer;
  std::vector<std::string> calls;
};

struct ImageHarness : ScriptHarness {
  FakeMatchLibrary library;
  ImageHarness() {
    // Every external match goes to this fake instead of a real library.
    fp.platform.matchLibrary = &library;
    // A temporary folder for the screen capture that the external matcher is given.
    fp.files.folders.push_back(u"C:\\TEMP");
  }
  // Stored under the upper-cased name, as the entries written directly, such as C:\BAD.BMP, are
  // keyed.
  void file(const char* name, const Image& img) { fp.files.files[upperAscii(fromUtf8(name))] = desktop::encodeBitmap24(img); }
  std::string out(std::string_view script) { return toUtf8(run(script)); }
  std::vector<std::string> errors() {
    std::vector<std::string> e;
    for (const ustr& m : messages()) e.push_back(toUtf8(errorText(m)));
    return e;
  }
};

Image marked(int w, int h, uint32_t bg, std::initializer_list<std::pair<Point, Image>> pieces) {
  Image img = solid(w, h, bg);
  for (auto& [at, piece] : pieces) paste(img, piece, at.x, at.y);
  return img;
}

TEST(ImageCommands, FindImagePosOnFiles) {
  ImageHarness h;
  std::mt19937 rng(3);
  const Image needle = noise(10, 10, rng);
  h.file("C:\\n.bmp", needle);
  // Copies sit at (100, 200), (20, 250) and (20, 30), so column order lists the two at x = 20
  // first.
  h.file("C:\\hay.bmp", marked(200, 300, 0x445566, {{{100, 200}, needle}, {{20, 250}, needle}, {{20, 30}, needle}}));
  // Type 1 reports centres, adding half the 10-pixel needle to each side: (20, 30) becomes (25,
  // 35). The second search gives only the count.
  EXPECT_EQ(h.out("FindImagePos>C:\\n.bmp,C:\\hay.bmp,0,1,X,Y,N\n"
                  "SOWriteLn>%N% %X% %X_0%,%Y_0% %X_1%,%Y_1% %X_2%,%Y_2%\n"
                  "FindImagePos>C:\\n.bmp,C:\\hay.bmp,0,4,,,N\nSOWriteLn>%N%\n"),
            "3 <array> 25,35 25,255 105,205\r\n3\r\n");
  EXPECT_TRUE(h.errors().empty());
}

// Four failures give N = -1, each with an error. A needle larger than the haystack is no error and
// gives 0.
TEST(ImageCommands, MissingAndUnreadableFiles) {
  ImageHarness h;
  h.file("C:\\n.bmp", solid(2, 2, 1));
  h.file("C:\\big.bmp", solid(50, 50, 1));
  h.fp.files.files[u"C:\\BAD.BMP"] = "BM garbage";
  // The window Editor exists, but WINDOW:Nowhere names none.
  h.fp.windows.windows = {{7, 0, u"Editor", u"X", true, {10, 10, 50, 50}}};
  EXPECT_EQ(h.out("FindImagePos>C:\\none.bmp,C:\\n.bmp,0,0,X,Y,N\nSOWriteLn>%N%\n"
                  "FindImagePos>C:\\n.bmp,C:\\none.bmp,0,0,X,Y,N\nSOWriteLn>%N%\n"
                  "FindImagePos>C:\\n.bmp,WINDOW:Nowhere,0,0,X,Y,N\nSOWriteLn>%N%\n"
                  "FindImagePos>C:\\bad.bmp,C:\\n.bmp,0,0,X,Y,N\nSOWriteLn>%N%\n"
                  "FindImagePos>C:\\big.bmp,C:\\n.bmp,0,0,X,Y,N\nSOWriteLn>%N% %X%\n"),
            "-1\r\n-1\r\n-1\r\n-1\r\n0 <array>\r\n");
  const auto e = h.errors();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0], "Cannot find needle image file in FindImagePos/WaitScreenImage");
  EXPECT_EQ(e[1], "Cannot find haystack image file in FindImagePos/WaitScreenImage");
  EXPECT_EQ(e[2], "Cannot find haystack image file in FindImagePos/WaitScreenImage");
  EXPECT_NE(e[3].find("Cannot read needle image file C:\\bad.bmp"), std::string::npos) << e[3];
}

TEST(ImageCommands, ScreenAndWindowHaystacksGiveScreenPoints) {
  ImageHarness h;
  h.fp.windows.screen = {60, 40};
  // The window starts at (30, 20), yet the match inside it is reported in screen coordinates.
  h.fp.windows.windows = {{7, 0, u"Editor", u"X", true, {30, 20, 50, 35}}};
  // A red 2x2 square at (40, 25) and at (10, 5).
  h.fp.windows.pixel = [](int x, int y) -> uint32_t {
    return ((x >= 40 && x < 42 && y >= 25 && y < 27) || (x >= 10 && x < 12 && y >= 5 && y < 7)) ? 0xFF : 0;
  };
  h.file("C:\\n.bmp", solid(2, 2, 0xFF));
  // Type 4 is the bottom-right corner, so the square at (40, 25) is reported at 42, 27.
  EXPECT_EQ(h.out("FindImagePos>C:\\n.bmp,SCREEN,0,0,X,Y,N\nSOWriteLn>%N% %X_0%,%Y_0% %X_1%,%Y_1%\n"
                  "FindImagePos>C:\\n.bmp,WINDOW:Editor,0,4,X,Y,N\nSOWriteLn>%N% %X_0%,%Y_0%\n"),
            "2 10,5 40,25\r\n1 42,27\r\n");
  // Without a desktop, a SCREEN haystack is a reported error.
  h.fp.windows.desktop = false;
  h.out("FindImagePos>C:\\n.bmp,SCREEN,0,0,X,Y,N\n");
  ASSERT_EQ(h.errors().size(), 1u);
  EXPECT_NE(h.errors()[0].find("not supported on this platform"), std::string::npos);
}

TEST(ImageCommands, WaitScreenImageEndsOnMatchTimeOutOrLibraryFault) {
  ImageHarness h;
  h.fp.windows.screen = {20, 20};
  int grabs = 0;
  // Each grab reads (0, 0) and so bumps grabs. The target appears at (5, 5) only from the fourth
  // grab, so the wait has to retry until then.
  h.fp.windows.pixel = [&](int x, int y) -> uint32_t { return (x == 0 && y == 0) ? ++grabs, 0 : (grabs > 3 && x == 5 && y == 5) ? 0xFF : 0; };
  h.file("C:\\n.bmp", solid(1, 1, 0xFF));
  EXPECT_EQ(h.out("WaitScreenImage>C:\\n.bmp\nSOWriteLn>%WSI_RESULT% %WSI_TIMEDOUT%\n"), "1 FALSE\r\n");
  EXPECT_EQ(grabs, 4);
  h.file("C:\\m.bmp", solid(1, 1, 0xABCDEF));
  const uint64_t start = h.fp.clock.ms;
  // h.out returns all console output so far, so each expected text starts with the earlier lines.
  EXPECT_EQ(h.out("Let>WSI_TIMEOUT=0.2\nWaitScreenImage>C:\\m.bmp\nSOWriteLn>%WSI_RESULT% %WSI_TIMEDOUT% %WSI_BITMAP%\n"),
            "1 FALSE\r\n0 TRUE C:\\m.bmp\r\n");
  // The fake clock moves while waiting, and a 0.2 time-out must let at least 200 ms pass before it
  // gives up.
  EXPECT_GE(h.fp.clock.ms - start, 200u);
  // No external library and no time-out: one report, and the wait is over.
  EXPECT_EQ(h.out("Let>WSI_TIMEOUT=0\nWaitScreenImage>C:\\m.bmp,0,CCOEFF\nSOWriteLn>%WSI_RESULT% %WSI_TIMEDOUT%\n"),
            "1 FALSE\r\n0 TRUE C:\\m.bmp\r\n0 FALSE\r\n");
  // Exactly one error means the failed call ended the wait instead of repeating.
  EXPECT_EQ(h.errors(), std::vector<std::string>{"Cannot find quorv.dll"});
}

TEST(ImageCommands, ExternalMatcherContract) {
  ImageHarness h;
  h.file("C:\\n.bmp", solid(10, 6, 1));
  h.file("C:\\hay.bmp", solid(100, 100, 1));
  // The answer packs y in the high 16 bits and x in the low 16. Type 1 then adds half of the 10 by
  // 6 needle to (100, 200), giving 105, 203.
  h.library.answer = {platform::MatchCall::Status::Called, (200 << 16) | 100};
  EXPECT_EQ(h.out("Let>FIP_MATCHTYPE=CCOEFF\nFindImagePos>C:\\n.bmp,C:\\hay.bmp,0.75,1,X,Y,N\nSOWriteLn>%N% %X_0% %Y_0%\n"),
            "1 105 203\r\n");
  ASSERT_EQ(h.library.calls.size(), 1u);
  // The library receives the haystack before the needle.
  EXPECT_EQ(h.library.calls[0], "quorv.dll C:\\hay.bmp C:\\n.bmp 0.750000");
  h.library.answer = {platform::MatchCall::Status::Called, 0};
  h.library.calls.clear();
  h.fp.windows.screen = {8, 8};
  // A packed answer of 0 is reported as no match.
  EXPECT_EQ(h.out("FindImagePos>C:\\n.bmp,SCREEN,1,0,X,Y,N,CCOEFF\nSOWriteLn>%N%\n"), "1 105 203\r\n0\r\n");
  // The screen went to a temporary file, which is gone again.
  ASSERT_EQ(h.library.calls.size(), 1u);
  // The screen is handed over as a file in C:\TEMP whose name starts with cxh. The loop checks
  // that no such key is left in the file table.
  EXPECT_NE(h.library.calls[0].find("C:\\TEMP\\cxh"), std::string::npos);
  for (auto& [name, bytes] : h.fp.files.files) EXPECT_EQ(name.find(u"C:\\TEMP\\CXH"), ustr::npos);
  // A library without the entry point gives N = 0 and an error. A missing haystack gives -1 and
  // its own error.
  h.library.answer = {platform::MatchCall::Status::NoExport, 0};
  EXPECT_EQ(h.out("FindImagePos>C:\\n.bmp,C:\\hay.bmp,1,0,X,Y,N,CCOEFF\nSOWriteLn>%N%\n"
                  "FindImagePos>C:\\n.bmp,C:\\none.bmp,1,0,X,Y,N,CCOEFF\nSOWriteLn>%N%\n"),
            "1 105 203\r\n0\r\n0\r\n-1\r\n");
  // A fault inside the library is the line's error too.
  h.library.answer = {platform::MatchCall::Status::Faulted, 0};
  h.out("FindImagePos>C:\\n.bmp,C:\\hay.bmp,1,0,X,Y,N,CCOEFF\n");
  EXPECT_EQ(h.errors(), (std::vector<std::string>{"Error in quorv.dll", "Cannot find image file in FindImagePos/WaitScreenImage",
                                                  "Error in quorv.dll"}));
}

// Result is the percentage of equal pixels: 29 of 100 changed gives 71. Different sizes and a
// missing file give -1 without an error, and two empty images give 100.
TEST(ImageCommands, CompareBitmaps) {
  ImageHarness h;
  Image a = solid(10, 10, 5), b = a;
  for (int i = 0; i < 29; ++i) b.pixels[size_t(i)] = 6;
  h.file("C:\\a.bmp", a);
  h.file("C:\\b.bmp", b);
  h.file("C:\\tall.bmp", solid(10, 11, 5));
  h.fp.files.files[u"C:\\EMPTY.BMP"] = bmp(0, 0, 24, "");
  // Five pixel bytes where 320 are needed: each row of 30 bytes is padded to 32, times 10 rows.
  h.fp.files.files[u"C:\\BAD.BMP"] = bmp(10, 10, 24, "short");
  EXPECT_EQ(h.out("CompareBitmaps>C:\\a.bmp,C:\\a.bmp,R\nSOWrite>%R% \nCompareBitmaps>C:\\a.bmp,C:\\b.bmp,R\nSOWrite>%R% \n"
                  "CompareBitmaps>C:\\a.bmp,C:\\tall.bmp,R\nSOWrite>%R% \nCompareBitmaps>C:\\a.bmp,C:\\none.bmp,R\nSOWrite>%R% \n"
                  "CompareBitmaps>C:\\empty.bmp,C:\\empty.bmp,R\nSOWrite>%R% \nCompareBitmaps>C:\\bad.bmp,C:\\a.bmp,R\nSOWrite>%R%\n"),
            "100 71 -1 -1 100 -1");
  ASSERT_EQ(h.errors().size(), 1u);
  EXPECT_NE(h.errors()[0].find("Cannot read bitmap file C:\\bad.bmp"), std::string::npos);
}

}  // namespace
}  // namespace cx::test
