// Script paths on the native build: "\" separates folders as on Windows, and paths reported back to
// scripts use "\" too, so a script gives the same results on every build.
#pragma once
#include <string>

#include "core/text.h"

namespace cx::platform {

std::string nativePath(uview scriptPath);
std::string absoluteNativePath(uview scriptPath);
ustr reportedPath(const std::string& nativePath);

}  // namespace cx::platform
