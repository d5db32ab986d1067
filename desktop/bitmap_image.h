// Windows bitmap files as plain pixel arrays, for the image commands. Every length, offset and size in
// a file is checked before it is read: a truncated or hostile file is refused with the reason.
#pragma once
#include <string>

#include "core/text.h"
#include "platform/windows.h"

namespace cx::desktop {

using Image = platform::ScreenImage;  // row by row from the top, each pixel red + green*256 + blue*65536

// Decodes a bitmap file image (1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed or with colour
// masks). A file whose width or height is 0 gives an empty image. Returns an empty text on success,
// otherwise why the bytes are not a readable bitmap.
ustr decodeBitmap(const std::string& bytes, Image& out);

// A 24-bit bottom-up bitmap file of the image.
std::string encodeBitmap24(const Image& image);

}  // namespace cx::desktop
