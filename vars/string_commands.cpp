// The string commands: substring, position, length, splitting, replacing, case, trimming, HTML
// entities, Base64 and colour numbers. Texts are UTF-16 and every length and position counts code units.
#include <algorithm>
#include <string>

#include "core/base64.h"
#include "core/unicode_case.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"
#include "vars/string_common.h"

namespace cx::vars {

bool readStrictInt(uview t, int32_t& out) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  if (i == t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return false;
    v = v * 10 + (t[i] - u'0');
    if (v > int64_t(INT32_MAX) + 1) return false;  // stops long digit runs before they overflow
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<int32_t>(v);
  return true;
}

void putArrayElement(interp::RunContext& ctx, uview array, size_t k, uview value) {
  const ArrayMember member{array};
  ustr name(array);
  name += u'_';
  name += toDecimalUnsigned(k);
  putVariable(ctx, name, value, &member);
}

void finishArray(interp::RunContext& ctx, uview array, size_t count) {
  const ArrayMember member{array};
  putVariable(ctx, array, u"<array>", &member);
  putVariable(ctx, ustr(array) + u"_count", toDecimalUnsigned(count), &member);
}

namespace {

using interp::RunContext;

// First-comma cutting: the text before the first comma, leaving the rest in text. The last parameter of
// a command is whatever remains, commas included.
ustr cut(uview& rest) {
  uview before = beforeFirstComma(rest);
  rest = afterFirstComma(rest);
  return ustr(before);
}

ustr cutResolved(RunContext& ctx, uview& rest) {
  return resolveParam(ctx, cut(rest));
}

// ---- substring, position, length ----

void cxSubString(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr text = cutResolved(ctx, rest);
  const ustr startText = cutResolved(ctx, rest);
  const ustr lengthText = cutResolved(ctx, rest);
  const uview name = rest;
  int32_t start = 0, length = 0;
  const bool inputsGood = readStrictInt(startText, start) && readStrictInt(lengthText, length) && !text.empty();
  // Bad inputs are reported even when the result name is missing too: a silent no-op would hide both.
  if (!inputsGood || name.empty()) {
    interp::performError(ctx, u"Error in SubString Command.");
    return;
  }
  const size_t from = size_t(std::max<int32_t>(start, 1)) - 1;
  ustr result;
  if (length > 0 && from < text.size()) result = text.substr(from, size_t(length));
  putVariable(ctx, name, result);
}

void cxPosition(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr sub = cutResolved(ctx, rest);
  const ustr text = cutResolved(ctx, rest);
  const ustr startText = cutResolved(ctx, rest);
  // The result's name, optionally followed by a comma and the absolute flag.
  const size_t comma = rest.find(u',');
  const ustr name(rest.substr(0, comma));
  const ustr flag = comma == uview::npos ? ustr(u"TRUE") : resolveParam(ctx, rest.substr(comma + 1));

  if (text.empty() || int64_t(text.size()) < int64_t(MyStrToInt(startText))) {
    putVariable(ctx, name, u"0");
    return;
  }
  int32_t start = 0;
  if (!readStrictInt(startText, start) || sub.empty() || name.empty()) {
    interp::performError(ctx, u"Error in Position Command.");
    return;
  }
  // A start before the first character searches the whole text, as the substring command reads it.
  const size_t from = size_t(std::max<int32_t>(start, 1)) - 1;
  const size_t hit = text.find(sub, from);
  const int64_t relative = hit == ustr::npos ? 0 : int64_t(hit - from) + 1;
  int64_t result = relative;
  if (upperAscii(flag) != u"FALSE") result = relative > 0 ? relative + int64_t(from) : 0;
  putVariable(ctx, name, toDecimal(result));
}

void StrLength(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr text = cutResolved(ctx, rest);
  putVariable(ctx, rest, toDecimalUnsigned(text.size()));
}

// ---- splitting and replacing ----

void cxSeperateFields(RunContext& ctx, const ustr& params) {
  uview rest = params;
  ustr text = cutResolved(ctx, rest);
  const ustr delimiter = cutResolved(ctx, rest);
  const uview array = rest;
  size_t count = 0;
  if (!text.empty() && !delimiter.empty()) {
    // With the delimiter appended, every field, the last one included, ends at a delimiter.
    text += delimiter;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(delimiter, pos)) != ustr::npos; pos = hit + delimiter.size())
      putArrayElement(ctx, array, ++count, uview(text).substr(pos, hit - pos));
  }
  finishArray(ctx, array, count);
}

void cxReplaceString(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr first = cut(rest);
  const ustr find = cutResolved(ctx, rest);
  ustr replacement;
  uview name = first;
  if (rest.find(u',') != uview::npos) {
    replacement = cutResolved(ctx, rest);
    name = rest;
  } else {
    replacement = resolveParam(ctx, rest);
  }
  putVariable(ctx, name, replaceAll(resolveParam(ctx, first), find, replacement));
}

// ---- case and blanks ----

// text[, result]: without a comma the parameter is both the text and the variable that receives it,
// so UPP>name converts that variable in place.
template <typename Fn>
void convertInPlaceOr(RunContext& ctx, const ustr& params, Fn convert) {
  const size_t comma = params.find(u',');
  if (comma == ustr::npos) {
    putVariable(ctx, params, convert(resolveParam(ctx, params)));
    return;
  }
  const uview p = params;
  putVariable(ctx, p.substr(comma + 1), convert(resolveParam(ctx, p.substr(0, comma))));
}

void cxUpperCase(RunContext& ctx, const ustr& params) {
  convertInPlaceOr(ctx, params, [](const ustr& t) { return toUpperUnicode(t); });
}
void cxLowerCase(RunContext& ctx, const ustr& params) {
  convertInPlaceOr(ctx, params, [](const ustr& t) { return toLowerUnicode(t); });
}
void cxTrim(RunContext& ctx, const ustr& params) {
  convertInPlaceOr(ctx, params, [](const ustr& t) { return trim(t); });
}
void cxLTrim(RunContext& ctx, const ustr& params) {
  convertInPlaceOr(ctx, params, [](const ustr& t) { return trimLeft(t); });
}
void cxRTrim(RunContext& ctx, const ustr& params) {
  convertInPlaceOr(ctx, params, [](const ustr& t) { return trimRight(t); });
}

// ---- HTML entities ----

void cxHTMLEncode(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr text = cutResolved(ctx, rest);
  ustr out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'"':
        out += u"&quot;";
        break;
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  putVariable(ctx, rest, out);
}

// The numeric entity at text[i] ("&#" number [";"]): appends its character and returns the index after
// it, or returns i when it is no character entity. A number that does not read, or names no Unicode
// scalar value, is no entity, so its text stays as written instead of turning into a wrong character.
size_t decodeNumericEntity(uview text, size_t i, ustr& out) {
  const size_t numStart = i + 2;
  const size_t semi = text.find(u';', numStart);
  const size_t numEnd = semi == uview::npos ? text.size() : semi;
  int32_t code = 0;
  if (!tryStrToInt(text.substr(numStart, numEnd - numStart), code)) return i;
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
  if (code >= 0x10000) {
    const uint32_t v = uint32_t(code) - 0x10000;
    out.push_back(char16_t(0xD800 + (v >> 10)));
    out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
  } else {
    out.push_back(char16_t(code));
  }
  return semi == uview::npos ? text.size() : semi + 1;
}

void cxHTMLDecode(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr source = cutResolved(ctx, rest);
  const uview text = source;
  static constexpr struct {
    uview entity;
    char16_t ch;
  } kNamed[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}};
  ustr out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'&') {
      out.push_back(text[i++]);
      continue;
    }
    size_t next = i;
    for (const auto& named : kNamed) {
      if (text.substr(i, named.entity.size()) == named.entity) {
        out.push_back(named.ch);
        next = i + named.entity.size();
        break;
      }
    }
    if (next == i && i + 1 < text.size() && text[i + 1] == u'#') next = decodeNumericEntity(text, i, out);
    if (next == i) {
      out.push_back(u'&');
      next = i + 1;
    }
    i = next;
  }
  putVariable(ctx, rest, out);
}

// ---- Base64 ----

constexpr uview kDecodeError = u"DECODE ERROR: SOURCE NOT BASE64";

ustr asciiToText(const std::string& ascii) {
  return ustr(ascii.begin(), ascii.end());
}

// The Base64 text as bytes for the decoder; a character outside ASCII is never Base64.
bool base64Bytes(uview text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c >= 0x80) return false;
    out.push_back(char(c));
  }
  return true;
}

ustr encodeBase64(uview text, bool unicode) {
  if (!unicode) return asciiToText(base64Encode(platform::toAnsi(text)));
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return asciiToText(base64Encode(bytes));
}

// Both byte forms accept only well-formed Base64: whole groups of four from the alphabet, padding only
// at the end. Anything else is reported through the decode-error text rather than decoded into bytes
// that were never encoded.
ustr decodeBase64(uview text, bool unicode) {
  std::string encoded;
  if (unicode) {
    if (!base64Bytes(text, encoded)) return ustr(kDecodeError);
  } else {
    encoded = platform::toAnsi(text);
  }
  if (!base64IsValid(encoded)) return ustr(kDecodeError);
  const std::string bytes = base64Decode(encoded);
  if (!unicode) return platform::fromAnsi(bytes);
  ustr out;
  out.reserve(bytes.size() / 2);
  // UTF-16 little-endian; an odd last byte cannot form a code unit and is left out.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(char16_t(uint8_t(bytes[i]) | (uint16_t(uint8_t(bytes[i + 1])) << 8)));
  return out;
}

void cxBase64(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr first = cut(rest);
  const ustr text = resolveParam(ctx, first);
  uview name = first;  // without a result parameter the text's variable receives the result
  ustr action;
  if (rest.find(u',') != uview::npos) {
    action = cutResolved(ctx, rest);
    name = rest;
  } else {
    action = resolveParam(ctx, rest);
  }
  const bool unicode = resolveParam(ctx, u"%BASE64_UNICODE%") == u"1";
  const bool encode = upperAscii(action) == u"ENCODE";
  putVariable(ctx, name, encode ? encodeBase64(text, unicode) : decodeBase64(text, unicode));
}

// ---- colours ----

void cxRGB(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const uint32_t red = uint32_t(MyStrToInt(cutResolved(ctx, rest))) & 0xFF;
  const uint32_t green = uint32_t(MyStrToInt(cutResolved(ctx, rest))) & 0xFF;
  const uint32_t blue = uint32_t(MyStrToInt(cutResolved(ctx, rest))) & 0xFF;
  putVariable(ctx, rest, toDecimalUnsigned(red + green * 256 + blue * 65536));
}

void cxColorToRGB(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const uint32_t colour = uint32_t(MyStrToInt(cutResolved(ctx, rest)));
  const ustr redName = cut(rest);
  const ustr greenName = cut(rest);
  putVariable(ctx, redName, toDecimalUnsigned(colour & 0xFF));
  putVariable(ctx, greenName, toDecimalUnsigned((colour >> 8) & 0xFF));
  putVariable(ctx, rest, toDecimalUnsigned((colour >> 16) & 0xFF));
}

}  // namespace

std::span<const interp::HandlerEntry> stringHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxSubString", cxSubString},
      {"cxPosition", cxPosition},
      {"StrLength", StrLength},
      {"cxSeperateFields", cxSeperateFields},
      {"cxReplaceString", cxReplaceString},
      {"cxUpperCase", cxUpperCase},
      {"cxLowerCase", cxLowerCase},
      {"cxTrim", cxTrim},
      {"cxLTrim", cxLTrim},
      {"cxRTrim", cxRTrim},
      {"cxHTMLEncode", cxHTMLEncode},
      {"cxHTMLDecode", cxHTMLDecode},
      {"cxBase64", cxBase64},
      {"cxRGB", cxRGB},
      {"cxColorToRGB", cxColorToRGB},
  };
  return rows;
}

}  // namespace cx::vars
