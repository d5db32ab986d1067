// Format: printf-style formatting of one value. The script's format text never reaches the C library's
// printf family, where a "%n" would write to memory and a conversion without its argument would read
// from the stack: each conversion is parsed here, checked against the type of the value, and a format
// that does not fit is reported as a script error. Numbers are written by our own routines, with the
// script's decimal and thousands separators, whatever the C locale says.
//
// Conversions: "%" [index ":"] ["-"] [width] ["." precision] type, and "%%" for a percent sign. Width and
// precision are digits or "*" (taken from the argument list). Types, in either case:
//   s  text; the precision is the most code units written
//   d  signed decimal; u  unsigned decimal; x  hexadecimal (upper-case digits); the precision is the
//      least number of digits, filled with zeros
//   f  fixed point, precision = digits after the separator (2 when not given)
//   n  as f, with thousands separators;  m  money: as n (the number settings carry no currency symbol)
//   e  scientific, precision = significant digits (15), exponent with sign and at least three digits
//   g  the shorter of fixed and scientific, precision = significant digits (15), no trailing zeros
// Rounding is to the nearest decimal, exact halves away from zero, from the value's exact binary form.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/numbers.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {
namespace {

using interp::RunContext;

// Widths and precisions beyond this are refused: "%999999999s" would otherwise ask for gigabytes.
constexpr int kMaxWidth = 100000;

enum class ArgKind { Text, Integer, Float };

struct Argument {
  ArgKind kind = ArgKind::Text;
  uview text;
  int32_t integer = 0;
  double number = 0;
};

struct NumberSettings {
  char16_t decimal = u'.';
  char16_t thousands = u',';
};

// A finite, non-negative value as exact decimal digits: value = 0.digits x 10^point. Zero has no digits.
struct Decimal {
  std::string digits;
  int point = 0;
};

Decimal exactDecimal(double v) {
  Decimal d;
  if (v == 0) return d;
  // 767 significant digits hold every double exactly; the surplus digits come out as zeros.
  char buffer[832];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 800);
  const std::string_view sci(buffer, size_t(res.ptr - buffer));
  const size_t e = sci.find('e');
  for (char c : sci.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  int exponent = 0;
  std::string_view expText = sci.substr(e + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  d.point = exponent + 1;
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the exact digits.
void roundDigits(Decimal& d, long keep) {
  if (keep >= long(d.digits.size())) return;
  if (keep < 0) {  // the first dropped digit is an implied zero
    d.digits.clear();
    d.point = 0;
    return;
  }
  const bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    long i = keep - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[size_t(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

char16_t digitAt(const Decimal& d, long index) {
  return index >= 0 && index < long(d.digits.size()) ? char16_t(d.digits[size_t(index)]) : u'0';
}

ustr fixedText(const Decimal& d, int precision, const NumberSettings& ns, bool grouped) {
  ustr intPart;
  if (d.point <= 0) {
    intPart = u"0";
  } else {
    for (long i = 0; i < d.point; ++i) intPart.push_back(digitAt(d, i));
  }
  ustr out;
  if (grouped) {
    for (size_t i = 0; i < intPart.size(); ++i) {
      if (i > 0 && (intPart.size() - i) % 3 == 0) out.push_back(ns.thousands);
      out.push_back(intPart[i]);
    }
  } else {
    out = std::move(intPart);
  }
  if (precision > 0) {
    out.push_back(ns.decimal);
    for (int j = 0; j < precision; ++j) out.push_back(digitAt(d, long(d.point) + j));
  }
  return out;
}

ustr exponentText(int exponent, bool signAlways, size_t minDigits) {
  ustr out;
  if (exponent < 0) {
    out.push_back(u'-');
  } else if (signAlways) {
    out.push_back(u'+');
  }
  ustr digits = toDecimal(exponent < 0 ? -int64_t(exponent) : int64_t(exponent));
  if (digits.size() < minDigits) out.append(minDigits - digits.size(), u'0');
  return out + digits;
}

// Mantissa of `significant` digits (one before the separator) and the exponent. Zero gives 0.000E+000.
ustr scientificText(const Decimal& d, int significant, const NumberSettings& ns, bool generalStyle) {
  ustr out;
  out.push_back(digitAt(d, 0));
  const long shown = generalStyle ? long(d.digits.size()) : significant;
  if (shown > 1) {
    out.push_back(ns.decimal);
    for (long i = 1; i < shown; ++i) out.push_back(digitAt(d, i));
  }
  const int exponent = d.digits.empty() ? 0 : d.point - 1;
  out.push_back(u'E');
  return out + (generalStyle ? exponentText(exponent, false, 1) : exponentText(exponent, true, 3));
}

ustr generalText(const Decimal& d, int significant, const NumberSettings& ns) {
  if (d.digits.empty()) return u"0";
  if (d.point > significant || d.point < -3) return scientificText(d, significant, ns, true);
  ustr out;
  if (d.point <= 0) {
    out = u"0";
    out.push_back(ns.decimal);
    out.append(size_t(-d.point), u'0');
    for (char c : d.digits) out.push_back(char16_t(c));
    return out;
  }
  for (long i = 0; i < d.point; ++i) out.push_back(digitAt(d, i));
  if (long(d.digits.size()) > d.point) {
    out.push_back(ns.decimal);
    for (size_t i = size_t(d.point); i < d.digits.size(); ++i) out.push_back(char16_t(d.digits[i]));
  }
  return out;
}

ustr floatText(double v, char16_t type, int precision, const NumberSettings& ns) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
  Decimal d = exactDecimal(std::fabs(v));
  ustr body;
  switch (type) {
    case u'e': {
      const int p = precision < 0 ? 15 : std::max(precision, 1);
      roundDigits(d, p);
      body = scientificText(d, p, ns, false);
      break;
    }
    case u'g': {
      const int p = precision < 0 ? 15 : std::max(precision, 1);
      roundDigits(d, p);
      body = generalText(d, p, ns);
      break;
    }
    default: {  // f, n, m
      const int p = precision < 0 ? 2 : precision;
      roundDigits(d, long(d.point) + p);
      body = fixedText(d, p, ns, type != u'f');
    }
  }
  // A value that rounds to zero is written without a sign.
  return (std::signbit(v) && !d.digits.empty()) ? u"-" + body : body;
}

ustr integerText(const Argument& arg, char16_t type, int precision) {
  ustr digits;
  bool negative = false;
  if (type == u'd') {
    negative = arg.integer < 0;
    digits = toDecimalUnsigned(negative ? uint64_t(-int64_t(arg.integer)) : uint64_t(arg.integer));
  } else if (type == u'u') {
    digits = toDecimalUnsigned(uint32_t(arg.integer));
  } else {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    uint32_t v = uint32_t(arg.integer);
    do {
      digits.insert(digits.begin(), kHex[v & 0xF]);
      v >>= 4;
    } while (v != 0);
  }
  if (precision > 0 && digits.size() < size_t(precision)) digits.insert(0, size_t(precision) - digits.size(), u'0');
  return negative ? u"-" + digits : digits;
}

// Reads up to kMaxWidth + 1 so that an over-long number can neither overflow nor pass.
bool readNumber(uview fmt, size_t& i, int& out) {
  if (i >= fmt.size() || fmt[i] < u'0' || fmt[i] > u'9') return false;
  long v = 0;
  while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
    v = std::min<long>(v * 10 + (fmt[i] - u'0'), kMaxWidth + 1);
    ++i;
  }
  out = int(v);
  return true;
}

// Formats with the one argument. False when the format is malformed, asks for an argument that does
// not exist, or has a conversion that does not fit the argument's type.
bool formatWith(uview fmt, const Argument& arg, const NumberSettings& ns, ustr& out) {
  out.clear();
  size_t next = 0;  // index of the argument the next conversion takes
  // The value of "*": an integer argument.
  auto starValue = [&](int& value) {
    if (next++ != 0 || arg.kind != ArgKind::Integer) return false;
    value = arg.integer;
    return true;
  };
  size_t i = 0;
  while (i < fmt.size()) {
    if (fmt[i] != u'%') {
      out.push_back(fmt[i++]);
      continue;
    }
    ++i;
    if (i < fmt.size() && fmt[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    bool left = false;
    int width = 0, precision = -1, number = 0;
    const size_t mark = i;
    if (readNumber(fmt, i, number) && i < fmt.size() && fmt[i] == u':') {
      next = size_t(number);
      ++i;
    } else {
      i = mark;
    }
    if (i < fmt.size() && fmt[i] == u'-') {
      left = true;
      ++i;
    }
    if (i < fmt.size() && fmt[i] == u'*') {
      ++i;
      if (!starValue(width)) return false;
      if (width < 0) {
        left = true;
        width = width == INT32_MIN ? kMaxWidth + 1 : -width;
      }
    } else {
      readNumber(fmt, i, width);
    }
    if (i < fmt.size() && fmt[i] == u'.') {
      ++i;
      precision = 0;
      if (i < fmt.size() && fmt[i] == u'*') {
        ++i;
        if (!starValue(precision)) return false;
        if (precision < 0) precision = -1;  // a negative precision counts as none
      } else {
        readNumber(fmt, i, precision);
      }
    }
    if (width > kMaxWidth || precision > kMaxWidth || i >= fmt.size()) return false;
    const char16_t type = asciiLower(fmt[i++]);
    if (next++ != 0) return false;  // there is one value only

    ustr piece;
    switch (type) {
      case u's':
        if (arg.kind != ArgKind::Text) return false;
        piece = ustr(precision >= 0 ? arg.text.substr(0, size_t(precision)) : arg.text);
        break;
      case u'd':
      case u'u':
      case u'x':
        if (arg.kind != ArgKind::Integer) return false;
        piece = integerText(arg, type, precision);
        break;
      case u'e':
      case u'f':
      case u'g':
      case u'n':
      case u'm':
        if (arg.kind != ArgKind::Float) return false;
        piece = floatText(arg.number, type, precision, ns);
        break;
      default:  // "p" (a memory address means nothing to a script), "%n" of C, and every unknown letter
        return false;
    }
    if (piece.size() < size_t(width)) {
      const size_t pad = size_t(width) - piece.size();
      piece = left ? piece + ustr(pad, u' ') : ustr(pad, u' ') + piece;
    }
    out += piece;
  }
  return true;
}

// format, value, result (list split)
void cxFormat(RunContext& ctx, const ustr& params) {
  const std::vector<ustr> items = splitList(params);
  if (items.size() < 3) {
    interp::performError(ctx, u"Missing parameters in function call (minimum of 3 expected)");
    return;
  }
  const ustr format = resolveParam(ctx, items[0]);
  const ustr value = resolveParam(ctx, items[1]);
  const NumberSettings ns{ctx.rt.decimalSeparator, ctx.rt.thousandSeparator};

  // The value is tried as a text, then as an integer, then as a number; the first type that every
  // conversion of the format accepts wins.
  ustr out;
  Argument arg;
  arg.text = value;
  bool done = formatWith(format, arg, ns, out);
  if (!done) {
    arg.kind = ArgKind::Integer;
    arg.integer = MyStrToInt(value);
    done = formatWith(format, arg, ns, out);
  }
  if (!done && parseDecimal(value, ns.decimal, arg.number)) {
    arg.kind = ArgKind::Float;
    done = formatWith(format, arg, ns, out);
  }
  if (!done) {
    interp::performError(ctx, u"Bad format or type conversion");
    out.clear();
  }
  putVariable(ctx, items[2], out);
}

}  // namespace

std::span<const interp::HandlerEntry> formatHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxFormat", cxFormat},
  };
  return rows;
}

}  // namespace cx::vars
