// The screen: its size, copies of its pixels, and captures to image files and the clipboard.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_windows.h"

namespace cx::platform::win32 {

namespace {

// A 32-bit top-down device-independent bitmap holding a copy of a screen area.
struct ScreenCopy {
  HBITMAP bitmap = nullptr;
  // Points into the DIB section's own memory, so it is valid only while bitmap lives. Rows are
  // width*4 bytes with no padding, because 32-bit rows are always 4-byte aligned.
  const uint8_t* bits = nullptr;  // blue, green, red, unused per pixel
  int width = 0, height = 0;
  // Copying is deleted because the destructor deletes bitmap, and a copy would delete it a second
  // time.
  ScreenCopy(const ScreenCopy&) = delete;
  ScreenCopy() = default;
  ~ScreenCopy() {
    if (bitmap) DeleteObject(bitmap);
  }
  // Fills the copy from screen coordinates. It returns false for an empty area or any GDI failure;
  // a bitmap created before the failure is still freed by the destructor.
  bool take(const Rect& area) {
    width = area.width();
    height = area.height();
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the top of the area; grab and writeBmp
    // both index rows that way.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    void* p = nullptr;
    bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bool ok = false;
    if (bitmap && mem) {
      HGDIOBJ old = SelectObject(mem, bitmap);
      // CAPTUREBLT takes layered windows along, as the user sees them.
      ok = BitBlt(mem, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT) != 0;
      // Makes sure the blit has finished before bits is read directly from memory.
      GdiFlush();
      // Deselects the DIB before the memory DC is deleted, so the DC is not destroyed with the
      // bitmap still selected into it.
      SelectObject(mem, old);
    }
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    bits = static_cast<const uint8_t*>(p);
    return ok && bits;
  }
};

bool writeBmp(uview file, const ScreenCopy& copy) {
  // 24-bit BMP rows are padded to 4 bytes: width 5 gives 15 bytes, and (15+3)&~3 is 16.
  const int stride = (copy.width * 3 + 3) & ~3;
  const uint32_t dataSize = uint32_t(stride) * uint32_t(copy.height);
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + dataSize;
  ih.biSize = sizeof ih;
  ih.biWidth = copy.width;
  ih.biHeight = copy.height;  // bottom-up, as every reader expects
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  ih.biCompression = BI_RGB;
  ih.biSizeImage = dataSize;
  // Zero-filled, so the padding bytes at each row end are written as zeros.
  std::string out(fh.bfSize, '\0');
  std::memcpy(out.data(), &fh, sizeof fh);
  std::memcpy(out.data() + sizeof fh, &ih, sizeof ih);
  for (int y = 0; y < copy.height; ++y) {
    // The file is bottom-up and the copy is top-down, so output row y takes copy row height-1-y;
    // with height 3, y=0 reads copy row 2.
    const uint8_t* src = copy.bits + size_t(copy.height - 1 - y) * size_t(copy.width) * 4;
    char* dst = out.data() + fh.bfOffBits + size_t(y) * size_t(stride);
    // The first three bytes are blue, green, red, which is already BMP order; only the fourth byte
    // is dropped.
    for (int x = 0; x < copy.width; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  // writeAll returns an error text, which is empty on success.
  return systemPlatform().files->writeAll(file, out).empty();
}

// The clipboard takes ownership of the bitmap it is given, so it gets a device-dependent copy.
void putOnClipboard(const ScreenCopy& copy) {
  HDC screen = GetDC(nullptr);
  // Made compatible with the screen DC and not the memory DC, because a fresh memory DC holds a
  // 1x1 monochrome bitmap and would give a monochrome result.
  HBITMAP ddb = CreateCompatibleBitmap(screen, copy.width, copy.height);
  HDC mem = CreateCompatibleDC(screen);
  if (ddb && mem) {
    HGDIOBJ old = SelectObject(mem, ddb);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = copy.width;
    // Top-down, matching the copy's row order, so the image lands upright.
    bi.bmiHeader.biHeight = -copy.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(mem, 0, 0, DWORD(copy.width), DWORD(copy.height), 0, 0, 0, UINT(copy.height), copy.bits, &bi,
                      DIB_RGB_COLORS);
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // Failures here go unreported; the capture's result does not depend on the clipboard.
  if (!ddb) return;
  if (OpenClipboard(nullptr)) {
    // Emptying the clipboard makes this process its owner, which SetClipboardData needs.
    EmptyClipboard();
    // On success the clipboard owns ddb; clearing it stops the DeleteObject below, which runs only
    // when the handoff failed.
    if (SetClipboardData(CF_BITMAP, ddb)) ddb = nullptr;
    CloseClipboard();
  }
  if (ddb) DeleteObject(ddb);
}

}  // namespace

std::optional<bool> WinWindows::screenSaverEnabled() {
  BOOL active = FALSE;
  if (!SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) return std::nullopt;
  return active != FALSE;
}

void WinWindows::setScreenSaverEnabled(bool enabled) {
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, enabled ? TRUE : FALSE, nullptr, 0);
}

// This is the primary monitor only; virtualScreen spans all monitors, and its left or top can be
// negative.
Point WinWindows::screenSize() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

Rect WinWindows::virtualScreen() {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // Right and bottom are origin plus extent, so they lie one past the last pixel.
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::optional<ScreenImage> WinWindows::grab(const Rect& area) {
  ScreenCopy copy;
  if (!copy.take(area)) return std::nullopt;
  ScreenImage img{copy.width, copy.height, {}};
  // The product is taken in size_t so a large area cannot overflow int.
  img.pixels.resize(size_t(copy.width) * size_t(copy.height));
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    const uint8_t* p = copy.bits + i * 4;
    // Reorders blue, green, red into 0x00BBGGRR with red in the low byte: blue 0x10, green 0x20,
    // red 0x30 gives 0x102030.
    img.pixels[i] = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
  }
  return img;
}

bool WinWindows::capture(const Rect& area, uview file, ImageFormat format, bool toClipboard) {
  ScreenCopy copy;
  if (!copy.take(area)) return false;
  if (toClipboard) putOnClipboard(copy);
  if (format == ImageFormat::Bmp) return writeBmp(file, copy);
  // Other formats go to WIC with the raw 32-bit top-down bits.
  return writeImageWic(file, copy.bits, copy.width, copy.height, format);
}

}  // namespace cx::platform::win32
