/*
 * Holds the shared helpers of the file commands: getting the run's file service, storing results,
 * reading switches, turning local day counts into DOS-style dates and digit strings, finding a
 * byte-order mark and decoding text by it, and reading a whole file. Each date helper splits the
 * day count with decodeDateTime and builds its value from the parts. The markLength that
 * encodingOfMark reports is the number of bytes to skip before handing the rest to decodeText.
 */
#include "system/file_support.h"

#include <cmath>

#include "core/calendar.h"
#include "core/errors.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::system {

platform::FileOps& fileOps(RunContext& ctx) {
  platform::FileOps* ops = ctx.os().fileOps;
  if (!ops) throw ScriptFault(u"File operations are not available.");
  return *ops;
}

void storeResult(RunContext& ctx, uview name, uview value) {
  if (!name.empty()) vars::putVariable(ctx, name, value);
}

bool switchOn(RunContext& ctx, uview percentName) {
  return vars::switchValue(ctx, percentName) == u"1";
}

double dosTime(double localDays) {
  CivilDate d;
  CivilTime t;
  decodeDateTime(localDays, d, t);
  // Clearing the low bit rounds the seconds down to even, so 37 becomes 36.
  const int seconds = t.hour * 3600 + t.minute * 60 + (t.second & ~1);
  return double(daysFromCivil(d.year, d.month, d.day)) + seconds / 86400.0;
}

static ustr twoDigits(int v) {
  // Only the last two digits are kept: 7 gives "07", and 123 gives "23".
  return ustr(1, char16_t(u'0' + v / 10 % 10)) + char16_t(u'0' + v % 10);
}

int64_t dateNumber(double localDays) {
  CivilDate d;
  CivilTime t;
  decodeDateTime(localDays, d, t);
  return int64_t(d.year) * 10000 + d.month * 100 + d.day;
}

ustr dateDigits(double localDays) {
  CivilDate d;
  CivilTime t;
  decodeDateTime(localDays, d, t);
  // The year is padded on the left to four digits, so 987 gives "0987".
  ustr y = toDecimal(d.year);
  while (y.size() < 4) y.insert(y.begin(), u'0');
  return y + twoDigits(d.month) + twoDigits(d.day);
}

ustr dosTimeDigits(double localDays) {
  CivilDate d;
  CivilTime t;
  decodeDateTime(localDays, d, t);
  return twoDigits(t.hour) + twoDigits(t.minute) + twoDigits(t.second & ~1);
}

TextEncoding encodingOfMark(std::string_view h, size_t* markLength) {
  // Past the end this yields 0x100, which matches no byte, so a one-byte head of FF stays ANSI.
  auto at = [&](size_t i) { return i < h.size() ? static_cast<unsigned char>(h[i]) : 0x100u; };
  TextEncoding e = TextEncoding::Ansi;
  size_t n = 0;
  // UTF-16 is tested first: FF FE can also begin an ANSI text, but nobody writes that.
  if (at(0) == 0xFF && at(1) == 0xFE)
    e = TextEncoding::Utf16LE, n = 2;
  else if (at(0) == 0xFE && at(1) == 0xFF)
    e = TextEncoding::Utf16BE, n = 2;
  else if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    e = TextEncoding::Utf8, n = 3;
  if (markLength) *markLength = n;
  return e;
}

ustr decodeText(std::string_view b, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Ansi:
      return platform::fromAnsi(b);
    case TextEncoding::Utf8:
      return fromUtf8(b);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      const bool le = encoding == TextEncoding::Utf16LE;
      // An odd trailing byte is dropped, so 5 bytes give 2 characters.
      ustr out(b.size() / 2, u'\0');
      for (size_t i = 0; i < out.size(); ++i) {
        auto lo = static_cast<unsigned char>(b[2 * i + (le ? 0 : 1)]);
        auto hi = static_cast<unsigned char>(b[2 * i + (le ? 1 : 0)]);
        out[i] = char16_t(lo | (hi << 8));
      }
      return out;
    }
  }
  return ustr();
}

ustr joinLinesCrLf(uview text) {
  ustr out;
  out.reserve(text.size() + text.size() / 16 + 2);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != u'\r' && text[j] != u'\n') ++j;
    out.append(text.substr(i, j - i));
    out += u"\r\n";
    // A CR LF pair counts as one break and a lone CR or LF as one, so "a\r\nb\rc" becomes
    // "a\r\nb\r\nc\r\n". An empty text gives an empty result.
    if (j < text.size() && text[j] == u'\r') {
      ++j;
      if (j < text.size() && text[j] == u'\n') ++j;
    } else if (j < text.size()) {
      ++j;
    }
    i = j;
  }
  return out;
}

int readWholeFile(platform::FileOps& ops, uview path, std::string& out) {
  int error = 0;
  auto h = ops.openRead(path, error);
  if (!h) return error;
  out.clear();
  // The stamp size only sets the capacity, and a negative size counts as 0.
  out.reserve(size_t(h->stamp().size > 0 ? h->stamp().size : 0));
  char buf[1 << 16];
  for (;;) {
    size_t got = 0;
    // Each read starts at the bytes gathered so far. A read of 0 bytes ends the file. On an error,
    // out keeps the part already read.
    if (!h->readAt(out.size(), buf, sizeof buf, got, error)) return error;
    if (got == 0) return 0;
    out.append(buf, got);
  }
}

bool isExistingFile(platform::FileOps& ops, uview path) {
  // A path with a NUL is refused before any stat.
  if (!usablePath(path)) return false;
  auto info = ops.stat(path);
  return info && !info->isFolder();
}

}  // namespace cx::system
