#include "core/text.h"

namespace cx {

ustr fromUtf8(std::string_view s) {
  ustr out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      len = 3;
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 &&
               (s[i + 3] & 0xC0) == 0x80) {
      cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string toUtf8(uview s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

ustr upperAscii(uview text) {
  ustr out(text);
  for (auto& c : out) c = asciiUpper(c);
  return out;
}

bool equalsNoCaseAscii(uview a, uview b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

bool startsWithNoCaseAscii(uview text, uview prefix) {
  return text.size() >= prefix.size() && equalsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

size_t findNoCaseAscii(uview text, uview needle, size_t from) {
  if (needle.empty()) return from <= text.size() ? from : uview::npos;
  if (text.size() < needle.size()) return uview::npos;
  for (size_t i = from; i + needle.size() <= text.size(); ++i)
    if (equalsNoCaseAscii(text.substr(i, needle.size()), needle)) return i;
  return uview::npos;
}

uview trimLeftView(uview t) {
  size_t i = 0;
  while (i < t.size() && t[i] <= u' ') ++i;
  return t.substr(i);
}

uview trimRightView(uview t) {
  size_t n = t.size();
  while (n > 0 && t[n - 1] <= u' ') --n;
  return t.substr(0, n);
}

uview trimView(uview t) { return trimRightView(trimLeftView(t)); }

bool contains(uview text, uview needle) { return text.find(needle) != uview::npos; }

ustr replaceAll(uview text, uview from, uview to) {
  if (from.empty()) return ustr(text);
  ustr out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(from, pos);
    if (hit == uview::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

ustr toDecimalUnsigned(uint64_t v) {
  char16_t buf[24];
  int i = 24;
  do {
    buf[--i] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v);
  return ustr(buf + i, buf + 24);
}

ustr toDecimal(int64_t v) {
  if (v >= 0) return toDecimalUnsigned(uint64_t(v));
  return u"-" + toDecimalUnsigned(0 - uint64_t(v));
}

std::vector<ustr> splitAll(uview text, char16_t sep) {
  std::vector<ustr> out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(sep, pos);
    if (hit == uview::npos) {
      out.emplace_back(text.substr(pos));
      return out;
    }
    out.emplace_back(text.substr(pos, hit - pos));
    pos = hit + 1;
  }
}

}  // namespace cx
