// Text files: writing a line, reading a line or the whole file, joining two files.
#include "core/errors.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "system/file_handlers.h"
#include "system/file_support.h"
#include "system/line_index.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::system {

namespace {

using vars::afterFirstComma;
using vars::beforeFirstComma;
using vars::resolveParam;

constexpr uview kNoFile = u"##NOFILE##";
constexpr uview kEof = u"##EOF##";
constexpr uview kErrPrefix = u"##ERR## - Code : ";

std::string utf16Bytes(uview text, bool littleEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    char lo = char(c & 0xFF), hi = char(c >> 8);
    out.push_back(littleEndian ? lo : hi);
    out.push_back(littleEndian ? hi : lo);
  }
  return out;
}

ustr cacheKey(RunContext& ctx, uview path) {
  return ctx.os().files->fullPath(path);
}

TextEncoding existingMark(platform::FileOps& ops, uview path) {
  if (!isExistingFile(ops, path)) return TextEncoding::Ansi;
  int error = 0;
  auto h = ops.openRead(path, error);
  if (!h) return TextEncoding::Ansi;
  char head[3];
  size_t got = 0;
  if (!h->readAt(0, head, sizeof head, got, error)) return TextEncoding::Ansi;
  return encodingOfMark(std::string_view(head, got));
}

void cxWriteLn(RunContext& ctx, const ustr& params) {
  platform::FileOps& ops = fileOps(ctx);
  const ustr file = resolveParam(ctx, beforeFirstComma(params));
  const ustr rest = resolveParam(ctx, afterFirstComma(params));
  const ustr var(beforeFirstComma(rest));
  const ustr text = resolveParam(ctx, afterFirstComma(rest));
  const bool crlf = !switchOn(ctx, u"%WLN_NOCRLF%");

  const ustr wanted = vars::switchValue(ctx, u"%WLN_ENCODING%");
  TextEncoding enc = TextEncoding::Ansi;
  if (equalsNoCaseAscii(wanted, u"UNICODE"))
    enc = TextEncoding::Utf16LE;
  else if (equalsNoCaseAscii(wanted, u"UTF8"))
    enc = TextEncoding::Utf8;
  else
    enc = existingMark(ops, file);

  std::string bytes;
  std::string_view mark;
  switch (enc) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      const bool le = enc == TextEncoding::Utf16LE;
      mark = le ? "\xFF\xFE" : "\xFE\xFF";
      bytes = utf16Bytes(crlf ? text + u"\r\n" : text, le);
      break;
    }
    case TextEncoding::Utf8:
      // Written as UTF-8 straight away: a detour through the ANSI code page would lose every
      // character the code page lacks.
      mark = "\xEF\xBB\xBF";
      bytes = toUtf8(trimView(text));
      if (crlf) bytes += "\r\n";
      break;
    case TextEncoding::Ansi:
      bytes = platform::toAnsi(text);
      if (crlf) bytes += "\r\n";
      break;
  }
  // The mark goes in front of a new or empty file only; an existing text keeps its beginning.
  const platform::WriteResult w = ops.writeFile(file, bytes, platform::WriteMode::Append, mark);
  forgetLineIndex(cacheKey(ctx, file));
  if (enc != TextEncoding::Ansi) {
    storeResult(ctx, var, w.error ? u"-1" : u"0");
  } else if (!w.opened && w.error) {
    storeResult(ctx, var, toDecimal(w.error));
  } else if (w.error) {
    interp::performError(ctx, u"Error writing file: " + ops.errorMessage(w.error));
  } else {
    storeResult(ctx, var, u"0");
  }
}

void cxReadLn(RunContext& ctx, const ustr& params) {
  platform::FileOps& ops = fileOps(ctx);
  const ustr file = resolveParam(ctx, beforeFirstComma(params));
  const ustr rest = resolveParam(ctx, afterFirstComma(params));
  const ustr numberText = resolveParam(ctx, beforeFirstComma(rest));
  const ustr var(afterFirstComma(rest));

  int32_t n = 0;
  if (!vars::tryStrToInt(numberText, n)) {
    storeResult(ctx, var, kNoFile);
    return;
  }
  // A name stamp is only given for an existing regular file, so it answers the existence test too:
  // a loop over an unchanged file asks the file system one question per line.
  const std::optional<platform::FileStamp> nameStamp =
      usablePath(file) ? ops.pathStamp(file) : std::optional<platform::FileStamp>();
  if (!nameStamp && !isExistingFile(ops, file)) {
    storeResult(ctx, var, kNoFile);
    return;
  }
  const LineLookup r = lookupLine(ops, file, cacheKey(ctx, file), n, nameStamp);
  ustr result;
  if (r.error) {
    result = ustr(kErrPrefix) + toDecimal(r.error);
  } else if (r.encoding != TextEncoding::Ansi) {
    // A marked file is a list of lines: below 1 is an index error, past the end the end marker.
    if (n < 1)
      result = ustr(kErrPrefix) + u"-1";
    else
      result = r.line ? *r.line : ustr(kEof);
  } else if (n >= 1) {
    result = r.line ? *r.line : ustr(kEof);
  } else {
    // A reader from the start reads no line for n < 1; it has reached the end at once only when the
    // file is empty, and only a negative n then counts as running past it.
    result = (n < 0 && r.lineCount == 0) ? ustr(kEof) : ustr();
  }
  storeResult(ctx, var, result);
}

void cxReadFile(RunContext& ctx, const ustr& params) {
  platform::FileOps& ops = fileOps(ctx);
  const ustr file = resolveParam(ctx, beforeFirstComma(params));
  const ustr var(afterFirstComma(params));
  if (!isExistingFile(ops, file)) {
    storeResult(ctx, var, kNoFile);
    return;
  }
  std::string bytes;
  if (int err = readWholeFile(ops, file, bytes)) {
    interp::performError(ctx, u"Error reading file: " + ops.errorMessage(err));
    return;
  }
  size_t mark = 0;
  const TextEncoding enc = encodingOfMark(bytes, &mark);
  if (enc == TextEncoding::Ansi) {
    storeResult(ctx, var, platform::fromAnsi(bytes));
  } else {
    storeResult(ctx, var, joinLinesCrLf(decodeText(std::string_view(bytes).substr(mark), enc)));
  }
}

void cxAppendFile(RunContext& ctx, const ustr& params) {
  platform::FileOps& ops = fileOps(ctx);
  uview p = params;
  const ustr first = resolveParam(ctx, vars::takeParam(p));
  const ustr second = resolveParam(ctx, vars::takeParam(p));
  const ustr output = resolveParam(ctx, vars::takeParam(p));
  const ustr var(p);
  if (!isExistingFile(ops, first) || !isExistingFile(ops, second)) {
    storeResult(ctx, var, u"-1");
    return;
  }
  // Both inputs are read before the output is opened, so naming an input as the output joins the
  // files instead of emptying that input first.
  std::string a, b;
  int err = readWholeFile(ops, first, a);
  if (!err) err = readWholeFile(ops, second, b);
  if (err) {
    interp::performError(ctx, u"Error reading file: " + ops.errorMessage(err));
    storeResult(ctx, var, u"-1");
    return;
  }
  a += b;
  const platform::WriteResult w = ops.writeFile(output, a, platform::WriteMode::Replace);
  forgetLineIndex(cacheKey(ctx, output));
  if (w.error) {
    interp::performError(ctx, u"Error writing file: " + ops.errorMessage(w.error));
    storeResult(ctx, var, u"-1");
    return;
  }
  auto info = ops.stat(output);
  storeResult(ctx, var, toDecimal(info ? info->size : int64_t(a.size())));
}

}  // namespace

std::span<const interp::HandlerEntry> fileTextHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxWriteLn", cxWriteLn},
      {"cxReadLn", cxReadLn},
      {"cxReadFile", cxReadFile},
      {"cxAppendFile", cxAppendFile},
  };
  return rows;
}

}  // namespace cx::system
