// Bitmap file images, given as bytes and as the hexadecimal text scripts carry.
#include "dialogs/bitmap_data.h"
#include "fuzz/fuzz_support.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dialogs::BitmapInfo info;
  (void)dialogs::checkBitmap(std::string(fuzz::bytesOf(data, size)), info);
  const ustr text = fuzz::textOf(data, size);
  const std::string decoded = dialogs::bitmapDataBytes(text);
  (void)dialogs::checkBitmap(decoded, info);
  (void)dialogs::hexToBytes(text);
  return 0;
}
