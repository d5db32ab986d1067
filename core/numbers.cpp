#include "core/numbers.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace cx {

namespace {

constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Library conversions may take a floating-point fast path whose last bit depends on the current
// rounding mode; a script that changed the mode must still read "0.1" as the nearest double.
class NearestRounding {
 public:
  NearestRounding() : saved_(std::fegetround()) {
    if (saved_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~NearestRounding() {
    if (saved_ != FE_TONEAREST) std::fesetround(saved_);
  }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

 private:
  int saved_;
};

}  // namespace

uview formatWholeNumber(double v, WholeNumberBuffer& buf) {
  if (!(v > -1e15 && v < 1e15) || v != double(int64_t(v))) return uview();
  char16_t* end = buf + std::size(buf);
  char16_t* p = end;
  const bool negative = v < 0;
  uint64_t m = negative ? uint64_t(-int64_t(v)) : uint64_t(v);
  do {
    *--p = char16_t(u'0' + m % 10);
    m /= 10;
  } while (m);
  if (negative) *--p = u'-';
  return uview(p, size_t(end - p));
}

ustr formatFloat(double v, char16_t decimalSep) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
  // Whole numbers below 10^15 have at most 15 digits: written exactly, without the general path (the
  // negative zero included: it is written "0").
  WholeNumberBuffer whole;
  const uview w = formatWholeNumber(v, whole);
  if (!w.empty()) return ustr(w);

  // Scientific with 14 fraction digits is exactly the value rounded to 15 significant digits, and
  // the exponent it reports already accounts for a carry such as 9.999...E14 -> 1E15.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string_view sci(buf, size_t(res.ptr - buf));

  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view expText = sci.substr(ePos + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  ustr out;
  if (negative) out.push_back(u'-');
  if (exponent >= -4 && exponent <= 14) {
    if (exponent >= 0) {
      size_t intLen = size_t(exponent) + 1;
      for (size_t i = 0; i < intLen; ++i) out.push_back(i < digits.size() ? char16_t(digits[i]) : u'0');
      if (digits.size() > intLen) {
        out.push_back(decimalSep);
        for (size_t i = intLen; i < digits.size(); ++i) out.push_back(char16_t(digits[i]));
      }
    } else {
      out.push_back(u'0');
      out.push_back(decimalSep);
      out.append(size_t(-exponent - 1), u'0');
      for (char c : digits) out.push_back(char16_t(c));
    }
  } else {
    out.push_back(char16_t(digits[0]));
    if (digits.size() > 1) {
      out.push_back(decimalSep);
      for (size_t i = 1; i < digits.size(); ++i) out.push_back(char16_t(digits[i]));
    }
    out.push_back(u'E');
    out.append(toDecimal(exponent));
  }
  return out;
}

// A sign and at most 15 digits: exact as a double whatever the rounding mode, and by far the most
// common number a script handles, so it is read without the general path.
static bool parseShortInteger(uview text, double& out) {
  size_t i = 0;
  const size_t n = text.size();
  const bool negative = n > 0 && text[0] == u'-';
  if (n > 0 && (text[0] == u'-' || text[0] == u'+')) i = 1;
  if (i == n || n - i > 15) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    const unsigned d = unsigned(text[i]) - u'0';
    if (d > 9) return false;
    v = v * 10 + int64_t(d);
  }
  out = negative ? -double(v) : double(v);
  return true;
}

bool parseDecimal(uview text, char16_t decimalSep, double& out) {
  if (parseShortInteger(text, out)) return true;
  // Validate the grammar ourselves so that the library's own extensions ("inf", "nan", hexadecimal
  // floats) are never accepted, and collect an ASCII copy for the conversion.
  std::string ascii;
  ascii.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    if (negative) ascii.push_back('-');
    ++i;
  }
  // Order of magnitude of the first significant digit, counted as the mantissa is read, so that an
  // out-of-range result can be told apart as an underflow (zero) or an overflow (failure).
  long long magnitude = 0;
  bool seenSignificant = false;
  size_t mantissaDigits = 0;
  while (i < n && isDigit(text[i])) {
    if (seenSignificant) {
      ++magnitude;
    } else if (text[i] != u'0') {
      seenSignificant = true;
    }
    ascii.push_back(char(text[i++]));
    ++mantissaDigits;
  }
  if (i < n && text[i] == decimalSep) {
    ascii.push_back('.');
    ++i;
    while (i < n && isDigit(text[i])) {
      if (!seenSignificant) {
        --magnitude;
        if (text[i] != u'0') seenSignificant = true;
      }
      ascii.push_back(char(text[i++]));
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) return false;
  long long exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ascii.push_back('e');
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
      expNegative = text[i] == u'-';
      ascii.push_back(char(text[i]));
      ++i;
    }
    size_t expStart = i;
    while (i < n && isDigit(text[i])) {
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - u'0');
      ascii.push_back(char(text[i++]));
    }
    if (i == expStart) return false;
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return false;

  double value = 0;
  std::from_chars_result res;
  {
    NearestRounding nearest;
    res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
  }
  if (res.ec == std::errc::result_out_of_range) {
    if (!seenSignificant || magnitude + exponent < 0) {
      out = negative ? -0.0 : 0.0;
      return true;
    }
    return false;
  }
  if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) return false;
  if (std::isinf(value)) return false;
  out = value;
  return true;
}

bool parseInt64(uview text, int64_t& out) {
  size_t i = 0;
  const size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  uint64_t magnitude = 0;
  if (i < n && text[i] == u'$') {
    ++i;
    if (i == n) return false;
    for (; i < n; ++i) {
      int d = hexValue(text[i]);
      if (d < 0 || magnitude > (UINT64_MAX >> 4)) return false;
      magnitude = (magnitude << 4) | uint64_t(d);
    }
    // Hexadecimal is a bit pattern: the top bit makes it negative, as a 64-bit word would.
    out = int64_t(negative ? 0 - magnitude : magnitude);
    return true;
  }
  if (i == n) return false;
  const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  for (; i < n; ++i) {
    if (!isDigit(text[i])) return false;
    uint64_t d = text[i] - u'0';
    if (magnitude > (limit - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  out = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
  return true;
}

bool isPlainNumber(uview text, double& out) {
  if (text.empty()) return false;
  if (text.size() > 1) {
    char16_t first = text[0];
    if (first != u'+' && first != u'-' && !isDigit(first)) return false;
    for (size_t i = 1; i < text.size(); ++i)
      if (text[i] == u'e' || text[i] == u'E') return false;
  }
  return parseDecimal(text, u'.', out);
}

void setFloatRoundMode(int mode) {
  static constexpr int kModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
  std::fesetround(kModes[mode & 3]);
}

}  // namespace cx
