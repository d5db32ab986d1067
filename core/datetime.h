// Date and time values, their text forms and their arithmetic.
//
// A date-time is a double: whole days since 1899-12-30, the fraction (whatever the sign of the value) being
// the time of day, so -1.25 is 1899-12-29 06:00. Everything here is a pure function: the user's formats are
// passed in and nothing reads the clock, so every result can be reproduced in a test.
//
// Only dates from 0001-01-01 to 9999-12-31 are valid. Conversions that would produce a date outside that
// range fail; formatting a value outside it (or NaN) gives an empty text instead of a made-up date.
//
// Two format notations exist:
//
// Runtime notation (formatDateTime), letters case-insensitive:
//   c         short date, then a blank and the long time unless the time is midnight
//   d dd      day of the month, without / with a leading zero
//   ddd dddd  short / long day name;   ddddd the short date;   dddddd the long date
//   m mm      month, without / with a leading zero; but minutes when the nearest letter token before is an
//             hour (h, hh), so "hh:mm" reads as the clock
//   mmm mmmm  short / long month name
//   yy yyyy   two-digit / four-digit year (y counts as yy, yyy as yyyy)
//   h hh      hour; 12-hour clock when the format holds an am/pm token anywhere, 24-hour otherwise
//   n nn      minute;  s ss  second;  z zzz  milliseconds (zzz: three digits)
//   t tt      the short / long time
//   am/pm a/p the letters as written ("AM/PM" gives AM or PM, "am/pm" am or pm);  ampm  the locale's markers
//   /  :      the locale's date / time separator
//   '…' "…"   literal text; every other character is copied as it stands.
//
// System notation (the user's formats in DateTimeFormats, as the Windows locale writes them): d dd ddd dddd,
// M MM MMM MMMM (M is always the month), y (year without century, no leading zero) yy yyyy, h hh (12-hour)
// H HH (24-hour), m mm (always minutes), s ss, t (first character of the AM/PM marker) tt (the whole
// marker), g gg (era: written as nothing), '…' literal with '' for a quote; every other character,
// "/" and ":" included, is literal because the locale's picture already holds its real separators.
// These pictures are not rewritten into runtime notation as text: both notations are read into the same
// tokens, which keeps the cases the runtime notation cannot express (a month right after an hour, a
// 12-hour clock without a marker) exact.
#pragma once
#include <cstdint>

#include "core/calendar.h"
#include "core/text.h"
#include "platform/locale.h"

namespace cx {

using platform::DateTimeFormats;

inline constexpr int64_t kMsPerDay = 86400000;

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1..12

// A calendar date or a clock time as a date-time value; false for impossible values (31 February, hour 24,
// year 0). tryEncodeTime takes hour 0..23, minute and second 0..59, milliseconds 0..999.
bool tryEncodeDate(int year, int month, int day, double& out);
bool tryEncodeTime(int hour, int minute, int second, int msec, double& out);

// A date-time as milliseconds on one continuous scale (day * 86,400,000 + time of day), so that differences
// and additions work across the 1899-12-30 origin where the double's fraction changes direction.
// False for NaN, infinities and dates outside the valid range.
bool toMilliseconds(double value, int64_t& ms);
bool fromMilliseconds(int64_t ms, double& out);

// Takes a value apart into its calendar day and time of day (rounded to whole milliseconds; a time that
// rounds up to 24:00 belongs to the next day). False for NaN, infinities and dates outside the valid range.
bool splitDateTime(double value, CivilDate& date, CivilTime& time);

// 1 = Sunday … 7 = Saturday.
int dayOfWeek(double value);
// Whole milliseconds of the time of day (0 .. 86,399,999).
int64_t timeOfDayMs(double value);

// Adds calendar months keeping the time of day; a day beyond the end of the target month becomes its last
// day (31 January + 1 month = 28 or 29 February). False when the result leaves the valid range.
bool addMonths(double value, int64_t months, double& out);
// Adds a signed number of milliseconds; false when the result leaves the valid range.
bool addMilliseconds(double value, int64_t ms, double& out);

// The date and time arithmetic of the scripting commands. unit is the upper-case unit letter.
// dateAdd: D days, W weeks, M months, Y years (month-end clamping as addMonths); other letters leave the
// value as it is. False when the value or the result is outside the valid range.
bool dateAdd(double value, char16_t unit, int64_t amount, double& out);
// timeAdd works on the clock alone: H hours, M minutes, S seconds are added to the time of day of value and
// the result wraps at midnight (0 <= out < 1), however large the amount; other letters give the time of
// day unchanged. False only when value itself is no valid date-time.
bool timeAdd(double value, char16_t unit, int64_t amount, double& out);
// Absolute difference, in whole units (integer division of the milliseconds between the two):
//   dateDiff: D days, W weeks, M months of 30.4375 days, Y years of 365.25 days;
//   timeDiff: H hours, M minutes, S seconds.
// Other letters, and values outside the valid range, give 0.
int64_t dateDiff(double a, double b, char16_t unit);
int64_t timeDiff(double a, double b, char16_t unit);

// Formatting in runtime notation and in system notation (see above).
ustr formatDateTime(uview format, double value, const DateTimeFormats& f);
ustr formatSystemPicture(uview picture, double value, const DateTimeFormats& f);

// The user's short date format (what Add and Sub store after date arithmetic, and GetDate returns).
ustr dateToStr(double value, const DateTimeFormats& f);
// The user's long time format.
ustr timeToStr(double value, const DateTimeFormats& f);
// The short date, followed by a blank and the long time when the time of day is not midnight.
ustr dateTimeToStr(double value, const DateTimeFormats& f);

// Fixed-shape stamps for log lines, independent of the user's formats:
//   timeStampText: HH:NN:SS:ZZZ;   dateStampText: YYYY-MM-DD:HH:NN:SS:ZZZ (year without padding).
ustr timeStampText(double value);
ustr dateStampText(double value);

// Reading a date typed in the user's short date format (what Add and Sub do with a value that is not a
// number). The field order (day/month/year) comes from the short date format; between fields any of the
// locale's date separator, "/", "-" and "." is accepted, with blanks around it, and a separator may end
// the date ("9. 12. 2025."). A field may be a month name (short or long, letter case ignored). A first
// field of three or more digits is a year, so ISO dates (2025-12-09) read in every locale.
// A year of one or two digits is placed in the hundred years around currentYear (from currentYear - 50 to
// currentYear + 49); with currentYear 0 (unknown) that window is 1950 .. 2049. A day and month without a
// year take currentYear, and fail when it is 0. Impossible dates (31/02) fail. Leading and trailing blanks
// are ignored; anything else after the date (a time included) fails. The result is midnight of that day.
bool tryStrToDate(uview text, const DateTimeFormats& f, double& out, int currentYear = 0);

// Reading a clock time: hour, then minutes, optional seconds and optional milliseconds (after the time
// separator, "." or ","; read as a fraction of the second, so ".5" is 500 ms); the locale's time separator
// or ":" between the fields. The locale's AM/PM markers, or AM/PM, may come before or after (letter case
// ignored); with a marker the hour must be 0..12 and a bare hour is enough ("9 PM"). The result is a time
// of day on 1899-12-30 (0 <= out < 1).
bool tryStrToTime(uview text, const DateTimeFormats& f, double& out);

// A date as tryStrToDate, optionally followed by blanks (or "T") and a time as tryStrToTime; or a time
// alone, on 1899-12-30.
bool tryStrToDateTime(uview text, const DateTimeFormats& f, double& out, int currentYear = 0);

}  // namespace cx
