// Reading one value out of a JSON text by a path of member names and array indices ("a.b[1].c").
#pragma once
#include <string>
#include <string_view>

namespace cx::data {

// Documents nested deeper than this are refused: the library frees and prints values recursively.
inline constexpr int kJsonMaxDepth = 512;

// The value at the path as text: a string's characters, a number's or boolean's text, an object's or
// array's JSON text. Empty when the text does not parse, the path reaches nothing, or the value is
// null. Comments are allowed, as a lenient reader allows them.
std::string jsonValueAt(std::string_view json, std::string_view path);

}  // namespace cx::data
