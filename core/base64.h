// Base64 with the standard alphabet and "=" padding, no line breaks.
#pragma once
#include <string>
#include <string_view>

namespace cx {

std::string base64Encode(std::string_view bytes);
// Decodes whole groups of four characters; a trailing partial group is ignored. Characters outside
// the alphabet are passed over. The padding character ends the data of its group.
std::string base64Decode(std::string_view text);
// True when every character is in the alphabet (or padding at the end) and the length is whole groups.
bool base64IsValid(std::string_view text);

}  // namespace cx
