// The option text stored in the container: ANSI bytes, each complemented, then Base64.
#pragma once
#include <string>

#include "core/text.h"

namespace cx::host {

std::string encodeOptionBlock(uview optionText);
ustr decodeOptionBlock(std::string_view block);

}  // namespace cx::host
