// The calendar and clock commands: today's date and the time in the user's formats, the parts of the
// current moment, date and time arithmetic on texts, and time-stamped lines appended to a file.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/datetime.h"
#include "core/errors.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/locale.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {

using interp::RunContext;

namespace {

const DateTimeFormats& formats(RunContext& ctx) {
  static const DateTimeFormats kDefaults;
  return ctx.os().locale ? ctx.os().locale->formats() : kDefaults;
}

double now(RunContext& ctx) {
  return ctx.os().clock->now();
}

// The year the clock shows: it places two-digit years and completes dates written without a year.
int currentYear(RunContext& ctx) {
  CivilDate d;
  CivilTime t;
  return splitDateTime(now(ctx), d, t) ? d.year : 0;
}

// A strict integer: an optional sign and decimal digits, nothing else, within 32 bits.
bool strictInt(uview t, int64_t& out) {
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) neg = t[i++] == u'-';
  if (i == t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return false;
    v = v * 10 + (t[i] - u'0');
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (neg) v = -v;
  if (v > INT32_MAX) return false;
  out = v;
  return true;
}

// The unit or part letter: the first character of the resolved parameter, in upper case.
char16_t unitLetter(uview text) {
  return text.empty() ? 0 : asciiUpper(text[0]);
}

// The list-split commands need exactly their number of parameters; otherwise they report it and do
// nothing.
bool takeExactly(RunContext& ctx, const ustr& params, size_t count, uview command, std::vector<ustr>& items) {
  items = splitList(params);
  if (items.size() == count) return true;
  interp::performError(ctx, u"Incorrect number of parameters in " + ustr(command));
  return false;
}

// Failures store their fallback value first, so that an error handler run by the report already sees it.
void storeAndReport(RunContext& ctx, uview name, uview value, uview message) {
  putVariable(ctx, name, value);
  interp::performError(ctx, message);
}

// ---- The current moment; the whole parameter names the result variable ------------------------------------

void storeNow(RunContext& ctx, const ustr& name, uview format) {
  putVariable(ctx, name, formatDateTime(format, now(ctx), formats(ctx)));
}

void cxGetDate(RunContext& ctx, const ustr& params) {
  putVariable(ctx, params, dateToStr(now(ctx), formats(ctx)));
}
void cxGetTime(RunContext& ctx, const ustr& params) {
  putVariable(ctx, params, timeToStr(now(ctx), formats(ctx)));
}
void cxYear(RunContext& ctx, const ustr& params) {
  storeNow(ctx, params, u"yyyy");
}
void cxMon(RunContext& ctx, const ustr& params) {
  storeNow(ctx, params, u"mm");
}
void cxDay(RunContext& ctx, const ustr& params) {
  storeNow(ctx, params, u"dd");
}
void cxHour(RunContext& ctx, const ustr& params) {
  storeNow(ctx, params, u"hh");
}  // no am/pm: 00-23
void cxMin(RunContext& ctx, const ustr& params) {
  storeNow(ctx, params, u"nn");
}
void cxSec(RunContext& ctx, const ustr& params) {
  storeNow(ctx, params, u"ss");
}
void cxDOW(RunContext& ctx, const ustr& params) {
  putVariable(ctx, params, toDecimal(dayOfWeek(now(ctx))));
}

// ---- Date arithmetic --------------------------------------------------------------------------------------

bool readDateTime(RunContext& ctx, uview text, double& out) {
  return tryStrToDateTime(text, formats(ctx), out, currentYear(ctx));
}

// DateAdd>date,unit,amount,result
void cxDateAdd(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p;
  if (!takeExactly(ctx, params, 4, u"DateAdd", p)) return;
  const ustr date = resolveParam(ctx, p[0]);
  const char16_t unit = unitLetter(resolveParam(ctx, p[1]));
  const ustr amountText = resolveParam(ctx, p[2]);
  double value, result;
  int64_t amount;
  if (!readDateTime(ctx, date, value) || !strictInt(amountText, amount) || !dateAdd(value, unit, amount, result)) {
    storeAndReport(ctx, p[3], date, u"Bad Date Format in DateAdd");
    return;
  }
  putVariable(ctx, p[3], dateTimeToStr(result, formats(ctx)));
}

// The difference of two dates or times in a unit, and one part of a date or time; both read their
// texts with the reader of their kind and report unreadable ones under the command's name.
using TextReader = bool (*)(RunContext& ctx, uview text, double& out);

void differenceCommand(RunContext& ctx, const ustr& params, uview name, TextReader read,
                       int64_t (*difference)(double, double, char16_t)) {
  std::vector<ustr> p;
  if (!takeExactly(ctx, params, 4, name, p)) return;
  const ustr first = resolveParam(ctx, p[0]);
  const ustr second = resolveParam(ctx, p[1]);
  const char16_t unit = unitLetter(resolveParam(ctx, p[2]));
  double a, b;
  if (!read(ctx, first, a) || !read(ctx, second, b)) {
    storeAndReport(ctx, p[3], u"0", u"Bad Date Format in " + ustr(name));
    return;
  }
  putVariable(ctx, p[3], toDecimal(difference(a, b, unit)));
}

void partCommand(RunContext& ctx, const ustr& params, uview name, TextReader read,
                 int (*pick)(const CivilDate&, const CivilTime&, char16_t)) {
  std::vector<ustr> p;
  if (!takeExactly(ctx, params, 3, name, p)) return;
  const ustr text = resolveParam(ctx, p[0]);
  const char16_t part = unitLetter(resolveParam(ctx, p[1]));
  double value;
  CivilDate d;
  CivilTime t;
  if (!read(ctx, text, value) || !splitDateTime(value, d, t)) {
    storeAndReport(ctx, p[2], u"0", u"Bad Date Format in " + ustr(name));
    return;
  }
  putVariable(ctx, p[2], toDecimal(pick(d, t, part)));
}

bool readTime(RunContext& ctx, uview text, double& out) { return tryStrToTime(text, formats(ctx), out); }

// DateDiff>date1,date2,unit,result
void cxDateDiff(RunContext& ctx, const ustr& params) { differenceCommand(ctx, params, u"DateDiff", readDateTime, dateDiff); }

// DatePart>date,part,result. A part letter other than D, M or Y, and an unreadable date, give 0.
void cxDatePart(RunContext& ctx, const ustr& params) {
  partCommand(ctx, params, u"DatePart", readDateTime, [](const CivilDate& d, const CivilTime&, char16_t part) {
    return part == u'D' ? d.day : part == u'M' ? d.month : part == u'Y' ? d.year : 0;
  });
}

// DateLocal>year,month,day,result
void cxDateLocal(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p;
  if (!takeExactly(ctx, params, 4, u"DateLocal", p)) return;
  const int32_t year = MyStrToInt(resolveParam(ctx, p[0]));
  const int32_t month = MyStrToInt(resolveParam(ctx, p[1]));
  const int32_t day = MyStrToInt(resolveParam(ctx, p[2]));
  double value;
  if (!tryEncodeDate(year, month, day, value)) {
    storeAndReport(ctx, p[3], u"", u"Bad Date Parms in DateLocal");
    return;
  }
  putVariable(ctx, p[3], dateToStr(value, formats(ctx)));
}

// ---- Time arithmetic --------------------------------------------------------------------------------------

// TimeAdd>time,unit,amount,result
void cxTimeAdd(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p;
  if (!takeExactly(ctx, params, 4, u"TimeAdd", p)) return;
  const ustr time = resolveParam(ctx, p[0]);
  const char16_t unit = unitLetter(resolveParam(ctx, p[1]));
  const ustr amountText = resolveParam(ctx, p[2]);
  double value, result;
  int64_t amount;
  if (!tryStrToTime(time, formats(ctx), value) || !strictInt(amountText, amount) ||
      !timeAdd(value, unit, amount, result)) {
    storeAndReport(ctx, p[3], time, u"Bad Date Format in TimeAdd");
    return;
  }
  putVariable(ctx, p[3], timeToStr(result, formats(ctx)));
}

// TimeDiff>time1,time2,unit,result
void cxTimeDiff(RunContext& ctx, const ustr& params) { differenceCommand(ctx, params, u"TimeDiff", readTime, timeDiff); }

// TimePart>time,part,result. A part letter other than H, M or S, and an unreadable time, give 0.
void cxTimePart(RunContext& ctx, const ustr& params) {
  partCommand(ctx, params, u"TimePart", readTime, [](const CivilDate&, const CivilTime& t, char16_t part) {
    return part == u'H' ? t.hour : part == u'M' ? t.minute : part == u'S' ? t.second : 0;
  });
}

// TimeLocal>hour,minute,second,result
void cxTimeLocal(RunContext& ctx, const ustr& params) {
  std::vector<ustr> p;
  if (!takeExactly(ctx, params, 4, u"TimeLocal", p)) return;
  const int32_t hour = MyStrToInt(resolveParam(ctx, p[0]));
  const int32_t minute = MyStrToInt(resolveParam(ctx, p[1]));
  const int32_t second = MyStrToInt(resolveParam(ctx, p[2]));
  double value;
  if (!tryEncodeTime(hour, minute, second, 0, value)) {
    storeAndReport(ctx, p[3], u"", u"Bad Date Parms in TimeLocal");
    return;
  }
  putVariable(ctx, p[3], timeToStr(value, formats(ctx)));
}

// ---- Stamped lines ----------------------------------------------------------------------------------------

// Appends one line in the ANSI code page. The file service writes whole files, so the old content is read
// first; a file that exists but cannot be read is left alone rather than replaced by the one new line.
void appendLine(RunContext& ctx, uview file, uview line) {
  platform::FileSystem& fs = *ctx.os().files;
  platform::Bytes bytes;
  if (fs.fileExists(file)) {
    std::optional<platform::Bytes> old = fs.readAll(file);
    if (!old) throw ScriptFault(u"Cannot read \"" + ustr(file) + u"\" to append to it");
    bytes = std::move(*old);
  }
  bytes += platform::toAnsi(ustr(line) + u"\r\n");
  ustr err = fs.writeAll(file, bytes);
  if (!err.empty()) throw ScriptFault(u"Cannot write \"" + ustr(file) + u"\": " + err);
}

// TimeStamp>file,text: HH:NN:SS:ZZZ - text
void cxTimeStamp(RunContext& ctx, const ustr& params) {
  const ustr file = resolveParam(ctx, beforeFirstComma(params));
  const ustr text = resolveParam(ctx, afterFirstComma(params));
  appendLine(ctx, file, timeStampText(now(ctx)) + u" - " + text);
}

// DateStamp>file,text: YYYY-MM-DD:HH:NN:SS:ZZZ - text
void cxDateStamp(RunContext& ctx, const ustr& params) {
  const ustr file = resolveParam(ctx, beforeFirstComma(params));
  const ustr text = resolveParam(ctx, afterFirstComma(params));
  appendLine(ctx, file, dateStampText(now(ctx)) + u" - " + text);
}

}  // namespace

std::span<const interp::HandlerEntry> dateHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetDate", cxGetDate},
      {"cxGetTime", cxGetTime},
      {"cxYear", cxYear},
      {"cxMon", cxMon},
      {"cxDay", cxDay},
      {"cxDOW", cxDOW},
      {"cxHour", cxHour},
      {"cxMin", cxMin},
      {"cxSec", cxSec},
      {"cxDateAdd", cxDateAdd},
      {"cxDateDiff", cxDateDiff},
      {"cxDatePart", cxDatePart},
      {"cxDateLocal", cxDateLocal},
      {"cxTimeAdd", cxTimeAdd},
      {"cxTimeDiff", cxTimeDiff},
      {"cxTimePart", cxTimePart},
      {"cxTimeLocal", cxTimeLocal},
      {"cxTimeStamp", cxTimeStamp},
      {"cxDateStamp", cxDateStamp},
  };
  return rows;
}

}  // namespace cx::vars
