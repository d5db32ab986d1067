// Test data: the bytes of a string literal, NUL bytes included.
#pragma once
#include <cstddef>
#include <string>

namespace cx::test {

template <size_t N>
std::string B(const char (&s)[N]) {
  return std::string(s, N - 1);
}

}  // namespace cx::test
