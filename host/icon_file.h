// Icon files (.ico): the header, the directory and the images, checked before any resource is touched.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace cx::host {


constexpr size_t kMaxIconFileSize = 1048576;

// Checks the layout: at least 6 bytes, not an executable ("MZ"), room for the directory, and every
// image inside the file without overflow. False when the file is invalid.
bool parseIconFile(const std::string& file, std::vector<platform::IconResource>& images);

}  // namespace cx::host
