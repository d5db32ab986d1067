// Include, IncludeFromVar and the two commands that read data blocks of the script itself.
#include "core/paths.h"
#include "interp/errors.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "interp/script_text.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::interp {

// pos is already past the Include line, so at is the line's own index. The text after the first
// '>' is resolved. IncludeFromVar takes its lines from that text and uses the text's first 8
// characters as the name. A missing or empty file name inserts nothing, so the Include line is
// only removed.
void Run::include(const ustr& line) {
  const size_t at = pos - 1;
  uview s = skipLeadingBlanks(line);
  size_t gt = s.find(u'>');
  const ustr text = vars::resolveParam(ctx, gt == uview::npos ? uview() : s.substr(gt + 1));
  std::vector<ustr> inserted;
  ustr name;
  if (startsWithNoCaseAscii(s, u"INCLUDEFROMVAR>")) {
    inserted = splitLines(text);
    name = text.substr(0, 8);
  } else if (!text.empty() && ctx.os().files->fileExists(text)) {
    if (auto bytes = ctx.os().files->readAll(text)) inserted = linesFromBytes(*bytes);
    name = extractFileName(text);
  }
  // The include entry (name, first index, line count) lets performError report line numbers
  // relative to the included text.
  ctx.includes.push_back({name, at, inserted.size()});
  replaceLine(at, std::move(inserted));
  // pos is set to at so that the first inserted line runs next.
  pos = at;
}

namespace {

// Index of the first line after the line that equals "name:" exactly (among all lines but the last).
size_t blockStart(const std::vector<ustr>& lines, uview name) {
  // The header must equal "name:" exactly: case counts and blanks are not trimmed. A header on the
  // last line has no block after it.
  const ustr header = ustr(name) + u":";
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == header) return i + 1;
  return static_cast<size_t>(-1);
}

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

void Run::labelToVar(uview params) {
  const ustr block = vars::resolveParam(ctx, vars::beforeFirstComma(params));
  uview rest = vars::afterFirstComma(params);
  const ustr varName = vars::takeParam(rest);
  ustr breaks = rest.empty() ? u"1" : vars::resolveParam(ctx, vars::takeParam(rest));
  if (breaks != u"0" && breaks != u"1") breaks = u"1";
  const ustr keep = rest.empty() ? u"0" : vars::resolveParam(ctx, vars::takeParam(rest));
  ustr endMark = rest.empty() ? u"*/" : vars::resolveParam(ctx, rest);
  if (endMark.empty()) endMark = u"*/";
  size_t i = blockStart(lines, block);
  // A missing block or an empty text leaves the variable unchanged.
  if (i == static_cast<size_t>(-1)) return;
  ustr text;
  for (; i < lines.size() && lines[i].find(endMark) == ustr::npos; ++i) {
    text += lines[i];
    if (breaks == u"1") text += u"\r\n";
  }
  if (text.empty()) return;
  vars::putVariable(ctx, varName, keep == u"0" ? vars::resolveParam(ctx, text) : text);
}

void Run::exportHex(uview params) {
  const ustr block = vars::resolveParam(ctx, vars::beforeFirstComma(params));
  const ustr file = vars::resolveParam(ctx, vars::afterFirstComma(params));
  size_t i = blockStart(lines, block);
  if (i == static_cast<size_t>(-1)) return;
  ustr hex;
  for (; i < lines.size() && !lines[i].empty() && lines[i].find(u"*/") == ustr::npos; ++i) hex += lines[i];
  if (hex.empty()) return;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // Digits are read in pairs: for example, "4A61" gives the bytes 0x4A and 0x61. An odd last digit
  // is ignored.
  for (size_t k = 0; k + 1 < hex.size(); k += 2) {
    int hi = hexDigit(hex[k]), lo = hexDigit(hex[k + 1]);
    // Any character that is not a hex digit, a blank included, stops the export before anything is
    // written.
    if (hi < 0 || lo < 0) {
      performError(ctx, u"Invalid hexadecimal data in block " + block);
      return;
    }
    bytes.push_back(char(hi * 16 + lo));
  }
  // writeAll returns an error text, which is empty on success.
  ustr err = ctx.os().files->writeAll(file, bytes);
  if (!err.empty()) performError(ctx, err);
}

}  // namespace cx::interp
