/*
 * Checks the serial-day calendar behind the date commands, where the whole part counts days from
 * 1899-12-30 and the fraction carries the time. The helpers date and at build expected serials
 * through tryEncodeDate and tryEncodeTime, and they fail the calling test on invalid parts. iso
 * prints any value in one fixed picture so that rows compare as text. The tests cover encoding
 * limits, day of week, date and time arithmetic, the runtime and system picture notations, and
 * stamp texts. They end with parsing, including a round trip of every formatted value through its
 * parser in several locale shapes.
 */
#include "core/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cx {
namespace {

// Wraps tryEncodeDate so that an invalid date fails the calling test and then yields 0.
double date(int y, int m, int d) {
  double v = 0;
  EXPECT_TRUE(tryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
  return v;
}

// A date-time from its parts; days before 1899-12-30 keep the time as a fraction below the day.
double at(int y, int m, int d, int hh, int nn, int ss = 0, int ms = 0) {
  double t = 0;
  EXPECT_TRUE(tryEncodeTime(hh, nn, ss, ms, t));
  double v = date(y, m, d);
  // Before the origin the time lies below the day: 1899-12-29 is -1, so 18:00 (0.75) gives -1.75,
  // not -0.25.
  return v < 0 ? v - t : v + t;
}

const DateTimeFormats kF;  // dd/MM/yyyy, HH:mm:ss, English names

// Prints milliseconds too, so rows compare whole values; nn is the minute in this notation.
ustr iso(double v) {
  return formatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v, kF);
}

// 1900 is no leap year but 2000 is. Years run from 1 to 9999, and months and days start at 1.
TEST(Calendar, EncodeDateChecksTheCalendar) {
  struct Row {
    int y, m, d;
    bool ok;
  } rows[] = {{2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
              {2025, 4, 31, false}, {2025, 12, 31, true}, {2025, 13, 1, false}, {2025, 0, 1, false},
              {2025, 1, 0, false},  {0, 1, 1, false},     {1, 1, 1, true},      {9999, 12, 31, true},
              {10000, 1, 1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
    double v;
    EXPECT_EQ(tryEncodeDate(r.y, r.m, r.d, v), r.ok);
  }
  EXPECT_EQ(date(1899, 12, 30), 0);
  // 46000 days after 1899-12-30 is 2025-12-09, and the day before the origin is -1.
  EXPECT_EQ(date(2025, 12, 9), 46000);
  EXPECT_EQ(date(1899, 12, 29), -1);
  double t;
  EXPECT_FALSE(tryEncodeTime(24, 0, 0, 0, t));
  EXPECT_FALSE(tryEncodeTime(23, 60, 0, 0, t));
  EXPECT_FALSE(tryEncodeTime(23, 59, 60, 0, t));
  EXPECT_TRUE(tryEncodeTime(23, 59, 59, 999, t));
}

TEST(Calendar, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(dayOfWeek(date(2025, 12, 7)), 1);  // Sunday
  EXPECT_EQ(dayOfWeek(date(2025, 12, 9)), 3);  // Tuesday
  EXPECT_EQ(dayOfWeek(0), 7);                  // 1899-12-30, Saturday
  // -1.75 lies on day -1, not on -2 as floor would put it, because negative serials keep the time
  // below the day.
  EXPECT_EQ(dayOfWeek(-1.75), 6);              // 1899-12-29 18:00, Friday
  // A value that is not a number gives 0, outside the 1 to 7 range.
  EXPECT_EQ(dayOfWeek(std::nan("")), 0);
}

TEST(Calendar, ValuesBeforeTheOriginKeepTheirTimeOfDay) {
  // -1.75 is 1899-12-29 18:00; a time that rounds up to midnight belongs to the next day on both sides.
  EXPECT_EQ(iso(-1.75), u"1899-12-29 18:00:00.000");
  EXPECT_EQ(iso(-0.25), u"1899-12-30 06:00:00.000");
  // -1.9999999999 is day -1 with a time a hair under 24 hours; that time rounds to midnight, which
  // gives 1899-12-30.
  EXPECT_EQ(iso(-1.9999999999), u"1899-12-30 00:00:00.000");
  EXPECT_EQ(iso(0.9999999999), u"1899-12-31 00:00:00.000");
  EXPECT_EQ(at(1899, 12, 29, 18, 0), -1.75);
}

// Month and year steps keep the day unless the target month is shorter, and they keep the time.
// For example, -1.25 is 1899-12-29 06:00, so one month on is 1900-01-29 06:00. An unknown unit
// succeeds with the date unchanged. A result outside years 1 to 9999, or an overflowing amount,
// fails.
TEST(DateArithmetic, MonthsClampToTheLastDay) {
  struct Row {
    double from;
    char16_t unit;
    int64_t amount;
    const char16_t* to;  // nullptr: out of range
  } rows[] = {
      {date(2025, 1, 31), u'M', 1, u"2025-02-28 00:00:00.000"},
      {date(2024, 1, 31), u'M', 1, u"2024-02-29 00:00:00.000"},
      {date(2024, 2, 29), u'Y', 1, u"2025-02-28 00:00:00.000"},
      {date(2024, 2, 29), u'Y', 4, u"2028-02-29 00:00:00.000"},
      {date(2025, 3, 31), u'M', -1, u"2025-02-28 00:00:00.000"},
      {date(2025, 5, 31), u'M', 1, u"2025-06-30 00:00:00.000"},
      {date(2025, 12, 15), u'M', 1, u"2026-01-15 00:00:00.000"},
      {date(2025, 1, 15), u'M', -13, u"2023-12-15 00:00:00.000"},
      {at(2025, 1, 31, 18, 30), u'M', 1, u"2025-02-28 18:30:00.000"},
      {-1.25, u'M', 1, u"1900-01-29 06:00:00.000"},
      {date(2025, 12, 9), u'W', -2, u"2025-11-25 00:00:00.000"},
      {date(2025, 12, 9), u'D', 23, u"2026-01-01 00:00:00.000"},
      // Days are added on a continuous scale: 1899-12-30 03:00 minus one day is 1899-12-29 03:00 (-1.125),
      // not the -0.875 that adding to the double would give.
      {0.125, u'D', -1, u"1899-12-29 03:00:00.000"},
      {date(2025, 12, 9), u'Q', 5, u"2025-12-09 00:00:00.000"},
      {date(9999, 12, 15), u'M', 1, nullptr},
      {date(1, 1, 15), u'M', -1, nullptr},
      {date(9999, 12, 31), u'D', 1, nullptr},
      {date(2025, 1, 1), u'Y', int64_t(1) << 50, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.from << " " << char(r.unit) << r.amount);
    double out = 0;
    // A null to means dateAdd must fail, and no result is compared.
    ASSERT_EQ(dateAdd(r.from, r.unit, r.amount, out), r.to != nullptr);
    if (r.to) {
      EXPECT_EQ(iso(out), r.to);
    }
  }
  double out;
  EXPECT_TRUE(dateAdd(0.125, u'D', -1, out));
  EXPECT_EQ(out, -1.125);
  EXPECT_FALSE(dateAdd(std::nan(""), u'D', 1, out));
}

// Each unit divides the absolute span in days and truncates: by 7 for weeks, 30.4375 for months
// and 365.25 for years. So 40 days give 5 weeks and 1 month, and an unknown unit gives 0.
TEST(DateArithmetic, DifferencesAreAbsoluteAndTruncated) {
  struct Row {
    double a, b;
    char16_t unit;
    int64_t diff;
  } rows[] = {
      {date(2025, 1, 1), date(2025, 2, 10), u'D', 40},
      {date(2025, 1, 1), date(2025, 2, 10), u'W', 5},
      {date(2025, 1, 1), date(2025, 2, 10), u'M', 1},
      {date(2025, 2, 10), date(2025, 1, 1), u'M', 1},  // order does not matter
      {date(2025, 1, 1), date(2025, 1, 31), u'M', 0},  // 30 days < 30.4375
      {date(2025, 1, 1), date(2025, 2, 10), u'Y', 0},
      {date(2024, 1, 1), date(2025, 1, 1), u'Y', 1},  // 366 days
      {date(2023, 1, 1), date(2024, 1, 1), u'Y', 0},  // 365 days are less than 365.25
      {date(2025, 1, 1), date(2025, 2, 10), u'X', 0},
      {at(2025, 12, 9, 23, 0), at(2025, 12, 10, 1, 0), u'D', 0},
      {-1.75, 0.25, u'D', 0},  // 1899-12-29 18:00 to 1899-12-30 06:00: 12 hours, not 2 days
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " " << r.b << " " << char(r.unit));
    EXPECT_EQ(dateDiff(r.a, r.b, r.unit), r.diff);
  }
  // The same pair gives 12 hours, so the span runs on the continuous scale.
  EXPECT_EQ(timeDiff(-1.75, 0.25, u'H'), 12);
  EXPECT_EQ(dateDiff(std::nan(""), 0, u'D'), 0);
}

// timeAdd keeps only the time of day, taking the sum modulo a day without overflow. 2,000,000,000
// s leaves 12,800 s (3:33:20), so 10:00 becomes 13:33:20. -2,147,483,648 h leaves -8 h, so 10:00
// becomes 02:00.
TEST(TimeArithmetic, TheClockWrapsAtMidnight) {
  struct Row {
    double t;
    char16_t unit;
    int64_t amount;
    const char16_t* to;
  } rows[] = {
      {at(1899, 12, 30, 23, 30), u'H', 1, u"00:30:00"},
      {at(1899, 12, 30, 0, 30), u'H', -1, u"23:30:00"},
      {at(1899, 12, 30, 10, 0), u'M', 90, u"11:30:00"},
      {at(1899, 12, 30, 0, 0, 10), u'S', -20, u"23:59:50"},
      {at(1899, 12, 30, 10, 0), u'H', 48, u"10:00:00"},
      {at(1899, 12, 30, 10, 0), u'S', 2000000000, u"13:33:20"},
      {at(1899, 12, 30, 10, 0), u'H', -2147483648LL, u"02:00:00"},
      {at(1899, 12, 30, 10, 0), u'Q', 3, u"10:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << char(r.unit) << r.amount);
    double out = -1;
    ASSERT_TRUE(timeAdd(r.t, r.unit, r.amount, out));
    EXPECT_GE(out, 0);
    EXPECT_LT(out, 1);
    EXPECT_EQ(timeToStr(out, kF), r.to);
  }
  const double ten = at(1899, 12, 30, 10, 0), half = at(1899, 12, 30, 8, 30);
  // timeDiff is absolute and truncated: 1.5 hours give 1 hour, 90 minutes, 5400 seconds and 0
  // days.
  EXPECT_EQ(timeDiff(ten, half, u'H'), 1);
  EXPECT_EQ(timeDiff(half, ten, u'M'), 90);
  EXPECT_EQ(timeDiff(ten, half, u'S'), 5400);
  EXPECT_EQ(timeDiff(ten, half, u'D'), 0);
}

// n is the minute and z the milliseconds. Any am/pm form switches to a 12-hour clock, where 0:30
// shows as 12:30 am and noon as 12:00 PM. c, ddddd, dddddd, t and tt use the locale's pictures.
// NaN, infinity and 1e10 give empty text.
TEST(Format, RuntimeNotation) {
  const double v = at(2025, 12, 9, 14, 5, 7, 42);  // a Tuesday
  struct Row {
    const char16_t* format;
    double value;
    const char16_t* text;
  } rows[] = {
      {u"d/m/yy", v, u"9/12/25"},
      {u"DD/MM/YYYY", v, u"09/12/2025"},
      {u"ddd dddd mmm mmmm", v, u"Tue Tuesday Dec December"},
      {u"h:n:s.z", v, u"14:5:7.42"},
      {u"hh:nn:ss.zzz", v, u"14:05:07.042"},
      {u"hh:mm", v, u"14:05"},    // m after an hour is the minute
      {u"hh'h'mm", v, u"14h05"},  // literal text between keeps it so
      {u"mm hh", v, u"12 14"},
      {u"h:mm am/pm", v, u"2:05 pm"},
      {u"hh AM/PM", v, u"02 PM"},
      {u"h a/p", v, u"2 p"},
      {u"h ampm", v, u"2 PM"},
      {u"h:nn am/pm", at(2025, 12, 9, 0, 30), u"12:30 am"},
      {u"h:nn AM/PM", at(2025, 12, 9, 12, 0), u"12:00 PM"},
      {u"'dd' \"mm\" yyyy x", v, u"dd mm 2025 x"},
      {u"c", v, u"09/12/2025 14:05:07"},
      {u"c", date(2025, 12, 9), u"09/12/2025"},
      {u"ddddd", v, u"09/12/2025"},
      {u"dddddd", v, u"Tuesday, 9 December 2025"},
      {u"t|tt", v, u"14:05|14:05:07"},
      {u"yyyy yy", date(5, 1, 1), u"0005 05"},
      {u"yyyy-mm-dd", -1.25, u"1899-12-29"},
      {u"yyyy", std::nan(""), u""},
      {u"yyyy", 1e10, u""},
      {u"yyyy", -std::numeric_limits<double>::infinity(), u""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(toUtf8(r.format));
    EXPECT_EQ(formatDateTime(r.format, r.value, kF), r.text);
  }
  // / and : in a runtime picture stand for the locale's separators, so here they print as - and .
  // instead.
  DateTimeFormats f;
  f.dateSeparator = u'-';
  f.timeSeparator = u'.';
  EXPECT_EQ(formatDateTime(u"dd/mm hh:nn", v, f), u"09-12 14.05");
}

// Letters count by case: M is the month and m the minute, H a 24-hour hour and h a 12-hour hour.
// tt gives AM or PM and t its first letter, and y gives two digits. '' inside quotes is an
// apostrophe, gg prints nothing, and nn is plain text.
TEST(Format, SystemNotation) {
  const double v = at(2025, 12, 9, 14, 5, 7, 42);
  DateTimeFormats f;
  f.dateSeparator = u'-';  // "/" in a system picture is literal, whatever the separator
  struct Row {
    const char16_t* picture;
    const char16_t* text;
  } rows[] = {
      {u"M/d/yyyy", u"12/9/2025"},
      {u"yy-MM-dd", u"25-12-09"},
      {u"d. MMMM y", u"9. December 25"},
      {u"h:mm:ss tt", u"2:05:07 PM"},
      {u"tt h:mm", u"PM 2:05"},
      {u"H.mm t", u"14.05 P"},
      {u"'Day' d", u"Day 9"},
      {u"H 'o''clock'", u"14 o'clock"},
      {u"ddd, MMM d", u"Tue, Dec 9"},
      {u"dd/MM/yyyy gg", u"09/12/2025 "},
      {u"hh:mm nn", u"02:05 nn"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(toUtf8(r.picture));
    EXPECT_EQ(formatSystemPicture(r.picture, v, f), r.text);
  }
  // Hour 0 on the 12-hour clock shows as 12 AM.
  EXPECT_EQ(formatSystemPicture(u"h:mm tt", at(2025, 12, 9, 0, 5), f), u"12:05 AM");
}

// Stamps ignore the locale and join their fields with colons. Fields are padded to two digits and
// milliseconds to three, while the year of a date stamp is left unpadded, as 33 shows.
TEST(Format, StampsHaveAFixedShape) {
  EXPECT_EQ(timeStampText(at(2025, 12, 9, 9, 5, 7, 42)), u"09:05:07:042");
  EXPECT_EQ(dateStampText(at(2025, 12, 9, 9, 5, 7, 42)), u"2025-12-09:09:05:07:042");
  EXPECT_EQ(dateStampText(date(33, 1, 2)), u"33-01-02:00:00:00:000");
  // One millisecond past midnight still counts as a time, so 00:00:00 is printed.
  EXPECT_EQ(dateTimeToStr(at(2025, 12, 9, 0, 0, 0, 1), kF), u"09/12/2025 00:00:00");
}

// Fields may be split by /, - or . with blanks around them, and month names and a leading weekday
// name are accepted. A time, a missing or extra field, or an out-of-range value is refused.
TEST(Parse, DatesInTheShortFormat) {
  const double dec9 = date(2025, 12, 9);
  struct Row {
    const char16_t* text;
    double value;  // NAN: rejected
  } rows[] = {
      {u"09/12/2025", dec9},
      {u"9/12/2025", dec9},
      {u" 9-12-2025 ", dec9},
      {u"9.12.2025", dec9},
      {u"9 / 12 / 2025", dec9},
      {u"2025-12-09", dec9},  // ISO, whatever the locale's order
      {u"09/12/25", dec9},
      {u"09/12/75", date(1975, 12, 9)},  // two-digit years: 1975 .. 2074 in 2025
      {u"09/12/74", date(2074, 12, 9)},
      {u"09/12/0025", date(25, 12, 9)},
      {u"09/12", dec9},  // the current year
      {u"9 Dec 2025", dec9},
      {u"9-december-2025", dec9},
      {u"Dec 9 2025", dec9},
      {u"Tue 09/12/2025", dec9},
      {u"29/02/2024", date(2024, 2, 29)},
      {u"29/02/2023", NAN},
      {u"31/02/2025", NAN},
      {u"31/04/2025", NAN},
      {u"00/01/2025", NAN},
      {u"1/13/2025", NAN},
      {u"09/12/10000", NAN},
      {u"09/12/2025 14:05", NAN},  // a date alone
      {u"09/12/", NAN},
      {u"09//12/2025", NAN},
      {u"09/12/2025/1", NAN},
      {u"09 12 2025", NAN},  // blanks alone do not separate numbers in this locale
      {u"9 Foo 2025", NAN},
      {u"", NAN},
      {u"abc", NAN},
      {u"99999999999/1/2025", NAN},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(toUtf8(r.text));
    double out = -12345;
    // 2025 is the current year; it sets the two-digit window and fills in a date written without a
    // year.
    const bool ok = tryStrToDate(r.text, kF, out, 2025);
    EXPECT_EQ(ok, !std::isnan(r.value));
    if (ok) {
      EXPECT_EQ(out, r.value);
    }
  }
  // Without a current year, two-digit years fall in 1950 .. 2049 and a date needs its year.
  double out;
  EXPECT_TRUE(tryStrToDate(u"09/12/49", kF, out));
  EXPECT_EQ(out, date(2049, 12, 9));
  EXPECT_TRUE(tryStrToDate(u"09/12/50", kF, out));
  EXPECT_EQ(out, date(1950, 12, 9));
  EXPECT_FALSE(tryStrToDate(u"09/12", kF, out));
}

// The numeric fields are read in the short picture's order, so M/d/yyyy takes 12/9 as December 9
// and refuses 13/9. Literal text in the picture need not appear, and MMM also takes a month
// number.
TEST(Parse, FieldOrderFollowsTheShortFormat) {
  struct Row {
    const char16_t* picture;
    const char16_t* text;
    bool ok;
  } rows[] = {
      {u"M/d/yyyy", u"12/9/2025", true},    {u"M/d/yyyy", u"13/9/2025", false},
      {u"yyyy/MM/dd", u"2025/12/09", true}, {u"yyyy. MM. dd.", u"2025. 12. 09.", true},
      {u"d MMM yyyy", u"9 12 2025", true},  {u"'Date:' dd.MM.yyyy", u"09.12.2025", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(toUtf8(r.picture) + " " + toUtf8(r.text));
    DateTimeFormats f;
    f.shortDate = r.picture;
    double out = 0;
    EXPECT_EQ(tryStrToDate(r.text, f, out, 2025), r.ok);
    if (r.ok) {
      EXPECT_EQ(out, date(2025, 12, 9));
    }
  }
}

// A lone hour needs AM or PM. 12 AM is midnight, and 13 PM is refused. Up to three fraction digits
// after . or : are milliseconds, so .5 is 500.
TEST(Parse, Times) {
  struct Row {
    const char16_t* text;
    int h, n = 0, s = 0, ms = 0;  // h < 0: rejected
  } rows[] = {
      {u"14:05", 14, 5, 0, 0},
      {u"14:05:07", 14, 5, 7, 0},
      {u"2:05:07 pm", 14, 5, 7, 0},
      {u"2:05PM", 14, 5, 0, 0},
      {u"PM 2:05", 14, 5, 0, 0},
      {u"12:00 AM", 0, 0, 0, 0},
      {u"12:30 PM", 12, 30, 0, 0},
      {u"9 PM", 21, 0, 0, 0},
      {u"14:05:07.042", 14, 5, 7, 42},
      {u"14:05:07:042", 14, 5, 7, 42},
      {u"14:05:07.5", 14, 5, 7, 500},
      {u" 7:5 ", 7, 5, 0, 0},
      {u"24:00", -1},
      {u"13:00 PM", -1},
      {u"9", -1},
      {u"14:60", -1},
      {u"14:05:60", -1},
      {u"14:5x", -1},
      {u"", -1},
      {u"1405", -1},
      {u"14:05 AMX", -1},
      {u"14:05:07.1234", -1},
      {u"14:", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(toUtf8(r.text));
    double out = -1;
    const bool ok = tryStrToTime(r.text, kF, out);
    ASSERT_EQ(ok, r.h >= 0);
    if (!ok) continue;
    double expected;
    ASSERT_TRUE(tryEncodeTime(r.h, r.n, r.s, r.ms, expected));
    EXPECT_EQ(out, expected);
  }
  // The locale's own time separator and AM/PM words are read as well.
  DateTimeFormats f;
  f.timeSeparator = u'.';
  f.amString = u"vorm.";
  f.pmString = u"nachm.";
  double out;
  ASSERT_TRUE(tryStrToTime(u"2.05 nachm.", f, out));
  // Formatting the value with kF shows that nachm. moved 2.05 into the afternoon.
  EXPECT_EQ(formatDateTime(u"hh:nn", out, kF), u"14:05");
}

// A date comes first, then blanks or an ISO T, then a time. A time alone lands on day 0, and
// trailing text or a missing gap is refused.
TEST(Parse, DateTimesAndTimesAlone) {
  struct Row {
    const char16_t* text;
    double value;
  } rows[] = {
      {u"09/12/2025 14:05", at(2025, 12, 9, 14, 5)},
      {u"09/12/2025   2:05:07 PM", at(2025, 12, 9, 14, 5, 7)},
      {u"2025-12-09T14:05:07", at(2025, 12, 9, 14, 5, 7)},
      {u"29/12/1899 18:00", -1.75},
      {u"14:05", at(1899, 12, 30, 14, 5)},
      {u"09/12/2025", date(2025, 12, 9)},
      {u"09/12/2025 25:00", NAN},
      {u"09/12/2025 14:05 junk", NAN},
      {u"09/12/202514:05", NAN},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(toUtf8(r.text));
    double out = 0;
    const bool ok = tryStrToDateTime(r.text, kF, out, 2025);
    EXPECT_EQ(ok, !std::isnan(r.value));
    if (ok) {
      EXPECT_EQ(out, r.value);
    }
  }
}

// What the commands write must read back, in every locale shape.
TEST(Parse, FormattedValuesReadBack) {
  struct Locale {
    const char16_t* shortDate;
    const char16_t* longTime;
    char16_t timeSep;
  } locales[] = {
      {u"dd/MM/yyyy", u"HH:mm:ss", u':'},     {u"M/d/yyyy", u"h:mm:ss tt", u':'}, {u"yyyy-MM-dd", u"tt h:mm:ss", u':'},
      {u"dd-MMM-yy", u"HH:mm:ss", u':'},      {u"d. M. yyyy", u"H:mm:ss", u':'},  {u"dd.MM.yyyy", u"H.mm.ss", u'.'},
      {u"d MMMM yyyy", u"hh:mm:ss tt", u':'},
  };
  const double values[] = {at(2025, 12, 9, 14, 5, 7), date(2025, 1, 31), at(1999, 2, 28, 0, 0, 1),
                           at(2049, 7, 4, 12, 0), at(2024, 2, 29, 23, 59, 59)};
  // The dd-MMM-yy locale writes 1999 and 2049 as 99 and 49, which the 2025 window of 1975 to 2074
  // reads back as the same years.
  for (const Locale& l : locales) {
    DateTimeFormats f;
    f.shortDate = l.shortDate;
    f.longTime = l.longTime;
    f.timeSeparator = l.timeSep;
    for (double v : values) {
      // Every value has whole seconds, since this text carries no milliseconds.
      const ustr text = dateTimeToStr(v, f);
      SCOPED_TRACE(toUtf8(l.shortDate) + " | " + toUtf8(text));
      double back = 0;
      ASSERT_TRUE(tryStrToDateTime(text, f, back, 2025));
      EXPECT_EQ(back, v);
      ASSERT_TRUE(tryStrToDate(dateToStr(v, f), f, back, 2025));
      // dateToStr keeps only the day, so its parse must equal the serial with the time dropped.
      EXPECT_EQ(back, std::trunc(v));
    }
  }
}

}  // namespace
}  // namespace cx
