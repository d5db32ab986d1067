/*
 * Splits an .ico file into its images. The 6-byte header holds the image count at offset 4, and
 * 16-byte directory entries follow it. Each entry gives the image's size at byte 8 and its offset
 * at byte 12.
 */
#include "host/icon_file.h"

namespace cx::host {

static uint32_t le16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8);
}
static uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

bool parseIconFile(const std::string& file, std::vector<platform::IconResource>& images) {
  images.clear();
  if (file.size() < 6) return false;
  if (file[0] == 'M' && file[1] == 'Z') return false;
  const uint32_t count = le16(file, 4);
  // The 16ull keeps the product 64-bit; with two images, for example, the file needs at least 38
  // bytes.
  if (file.size() < 6 + 16ull * count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + 16ull * i;
    const uint64_t size = le32(file, at + 8);
    const uint64_t offset = le32(file, at + 12);
    // Adding two 32-bit values in 64 bits cannot wrap; on any bad entry, images already collected
    // are discarded.
    if (offset + size > 0xFFFFFFFFull || offset + size > file.size()) {
      images.clear();
      return false;
    }
    platform::IconResource img;
    // Only the first 12 directory bytes go into the entry; the offset is replaced by the data
    // itself.
    for (size_t k = 0; k < 12; ++k) img.entry[k] = uint8_t(file[at + k]);
    img.data = file.substr(size_t(offset), size_t(size));
    images.push_back(std::move(img));
  }
  return true;
}

}  // namespace cx::host
