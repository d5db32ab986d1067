/*
 * Converts date values (days since the epoch, fraction for the time of day) to and from one
 * continuous millisecond scale, formats them and reads them from text. split takes a value apart
 * into Parts through toMilliseconds. Formatting turns either the runtime notation or a locale
 * picture into Tokens, and render writes them out, expanding the picture tokens by reading the
 * locale's pictures again. Reading fills date fields in the short date picture's order and reads
 * times with optional am/pm markers, and the whole text must be used. The arithmetic goes through
 * milliseconds with range checks at each end.
 */
#include "core/datetime.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/calendar.h"

namespace cx {

namespace {

// The valid range, 0001-01-01 .. 9999-12-31, as day numbers.
const int64_t kMinDay = daysFromCivil(1, 1, 1);
// (kMaxDay + 1) * kMsPerDay - 1, used below, is the last millisecond of the last valid day.
const int64_t kMaxDay = daysFromCivil(9999, 12, 31);

// Rounds the quotient toward minus infinity: floorDiv(-1, kMsPerDay) is -1, so a millisecond
// before the epoch falls on day -1 where plain division would give day 0.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
// The result takes the divisor's sign: floorMod(-1, 7) is 6.
int64_t floorMod(int64_t a, int64_t b) {
  return a - floorDiv(a, b) * b;
}

// A value taken apart for formatting.
struct Parts {
  CivilDate date;
  int hour = 0, minute = 0, second = 0, msec = 0;
  int dow = 1;     // 1 = Sunday
  int64_t ms = 0;  // time of day
};

// Works on the linear millisecond scale, so a negative value with a fraction lands on the right
// day and time. It returns false when toMilliseconds rejects the value.
bool split(double value, Parts& p) {
  int64_t linear;
  if (!toMilliseconds(value, linear)) return false;
  int64_t days = floorDiv(linear, kMsPerDay);
  p.ms = linear - days * kMsPerDay;
  p.date = civilFromDays(days);
  p.hour = int(p.ms / 3600000);
  p.minute = int(p.ms / 60000 % 60);
  p.second = int(p.ms / 1000 % 60);
  p.msec = int(p.ms % 1000);
  // Day 1 gives floorMod(7, 7) + 1 = 1, Sunday; day -1 gives floorMod(5, 7) + 1 = 6, Friday.
  p.dow = int(floorMod(days + 6, 7)) + 1;  // 1899-12-30 (day 0) was a Saturday
  return true;
}

// Pads the magnitude with zeros to width digits and puts the sign before the zeros: padded(-5, 3)
// is "-005".
ustr padded(int64_t v, int width) {
  ustr digits = toDecimal(v < 0 ? -v : v);
  ustr out = v < 0 ? u"-" : u"";
  for (int n = int(digits.size()); n < width; ++n) out.push_back(u'0');
  return out + digits;
}

// ---- Formatting -------------------------------------------------------------------------------------------

enum class Tk {
  // Lit carries text. The kinds ending in 2 or 3 are zero-padded. ShortDate to LongTime and
  // DateTimeC expand into the locale's pictures only when rendered.
  Lit,
  Day,
  Day2,
  DayShort,
  DayLong,
  Month,
  Month2,
  MonShort,
  MonLong,
  // The year's last two digits without padding, from a single "y" in a picture.
  YearNoPad2,
  Year2,
  Year4,
  Hour,
  Hour2,
  Min,
  Min2,
  Sec,
  Sec2,
  Ms,
  Ms3,
  // AmPmText prints the token's own pair as written, AmPmLocale prints the locale's strings, and
  // AmPmFirst prints only their first character.
  AmPmText,
  AmPmLocale,
  AmPmFirst,
  ShortDate,
  LongDate,
  ShortTime,
  LongTime,
  DateTimeC
};

struct Token {
  Tk kind;
  ustr text{};          // Lit: the text; AmPmText: the morning text
  ustr pm{};            // AmPmText: the afternoon text
  // Set only for hour tokens; true selects the 12-hour clock.
  bool twelve = false;  // Hour, Hour2
};

bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Returns the length of the run of the character at i, at least 1. The runtime notation ignores
// ASCII case, so "Dd" is one run of 2. Pictures compare exactly, so "Mm" is two runs there.
size_t runLength(uview s, size_t i, bool caseSensitive) {
  size_t n = 1;
  while (i + n < s.size() && (caseSensitive ? s[i + n] == s[i] : asciiUpper(s[i + n]) == asciiUpper(s[i]))) ++n;
  return n;
}

// Merges into a preceding literal, so neighbouring pieces form one token; empty text adds nothing.
void addLiteral(std::vector<Token>& out, uview text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == Tk::Lit) {
    out.back().text += text;
  } else {
    out.push_back({Tk::Lit, ustr(text)});
  }
}

// An am/pm token of the runtime notation at i: its length, 0 when there is none.
size_t ampmAt(uview s, size_t i) {
  uview rest = s.substr(i);
  // Case is ignored, so "AM/PM" and "A/P" match as well.
  if (startsWithNoCaseAscii(rest, u"am/pm")) return 5;
  if (startsWithNoCaseAscii(rest, u"a/p")) return 3;
  if (startsWithNoCaseAscii(rest, u"ampm")) return 4;
  return 0;
}

// Reads the format in two passes. The first only decides the clock, because an am/pm after the
// hour must still make it a 12-hour one. The second pass produces the tokens.
std::vector<Token> readRuntimeFormat(uview s, const DateTimeFormats& f) {
  // The hour follows the 12-hour clock when any am/pm token appears outside quotes.
  bool twelve = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\'' || s[i] == u'"') {
      size_t close = s.find(s[i], i + 1);
      // An unclosed quote hides the rest from this scan, just as the second pass takes it as
      // literal to the end.
      if (close == uview::npos) break;
      i = close;
    } else if (ampmAt(s, i)) {
      twelve = true;
      break;
    }
  }

  std::vector<Token> out;
  bool afterHour = false;  // the last letter token was an hour: "m" then means minutes
  size_t i = 0;
  while (i < s.size()) {
    char16_t c = s[i];
    if (c == u'\'' || c == u'"') {
      size_t close = s.find(c, i + 1);
      size_t end = close == uview::npos ? s.size() : close;
      addLiteral(out, s.substr(i + 1, end - i - 1));
      // With no closing quote the literal runs to the end of the format.
      i = close == uview::npos ? s.size() : close + 1;
      continue;
    }
    if (c == u'/') {
      // "/" and ":" print the locale's separators, not themselves.
      addLiteral(out, uview(&f.dateSeparator, 1));
      ++i;
      continue;
    }
    if (c == u':') {
      addLiteral(out, uview(&f.timeSeparator, 1));
      ++i;
      continue;
    }
    if (!isAsciiLetter(c)) {
      addLiteral(out, s.substr(i, 1));
      ++i;
      continue;
    }
    if (size_t n = ampmAt(s, i)) {
      uview t = s.substr(i, n);
      // "ampm" uses the locale's strings. "am/pm" and "a/p" keep the case as written: "AM/PM"
      // prints "AM" or "PM", and "a/p" prints "a" or "p".
      if (n == 4) {
        out.push_back({Tk::AmPmLocale});
      } else {
        size_t slash = t.find(u'/');
        out.push_back({Tk::AmPmText, ustr(t.substr(0, slash)), ustr(t.substr(slash + 1))});
      }
      afterHour = false;
      i += n;
      continue;
    }
    const size_t n = runLength(s, i, false);
    const char16_t u = asciiUpper(c);
    bool hour = false;
    switch (u) {
      case u'C':
        out.push_back({Tk::DateTimeC});
        break;
      case u'D': {
        static const Tk kinds[] = {Tk::Day, Tk::Day2, Tk::DayShort, Tk::DayLong, Tk::ShortDate, Tk::LongDate};
        // d to dddddd give Day, Day2, DayShort, DayLong, ShortDate and LongDate; longer runs also
        // give LongDate.
        out.push_back({kinds[n < 6 ? n - 1 : 5]});
        break;
      }
      case u'M':
        // Literals skip the afterHour update, so in "hh:mm" the "mm" still follows the hour and
        // gives minutes. "n" always gives minutes.
        if (afterHour) {
          out.push_back({n == 1 ? Tk::Min : Tk::Min2});
        } else {
          static const Tk kinds[] = {Tk::Month, Tk::Month2, Tk::MonShort, Tk::MonLong};
          out.push_back({kinds[n < 4 ? n - 1 : 3]});
        }
        break;
      case u'Y':
        // "y" and "yy" give two digits; three or more give four.
        out.push_back({n <= 2 ? Tk::Year2 : Tk::Year4});
        break;
      case u'H':
        out.push_back({n == 1 ? Tk::Hour : Tk::Hour2, u"", u"", twelve});
        hour = true;
        break;
      case u'N':
        out.push_back({n == 1 ? Tk::Min : Tk::Min2});
        break;
      case u'S':
        out.push_back({n == 1 ? Tk::Sec : Tk::Sec2});
        break;
      case u'Z':
        // "z" and "zz" print milliseconds unpadded; three or more print three digits.
        out.push_back({n < 3 ? Tk::Ms : Tk::Ms3});
        break;
      case u'T':
        out.push_back({n == 1 ? Tk::ShortTime : Tk::LongTime});
        break;
      default:
        // Other letters are copied as written, the whole run at once.
        addLiteral(out, s.substr(i, n));
        break;
    }
    // Any letter token other than an hour clears the flag, so in "hh dd mm" the "mm" is a month.
    afterHour = hour;
    i += n;
  }
  return out;
}

// Locale pictures are case-sensitive: M is the month, m the minute, h the 12-hour clock and H the
// 24-hour one. Only single quotes quote, and any other character is literal.
std::vector<Token> readSystemPicture(uview s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    char16_t c = s[i];
    if (c == u'\'') {
      // Quoted text; a doubled quote inside (or alone) stands for one quote.
      ustr lit;
      ++i;
      while (i < s.size()) {
        if (s[i] == u'\'') {
          if (i + 1 < s.size() && s[i + 1] == u'\'') {
            lit.push_back(u'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        lit.push_back(s[i++]);
      }
      // A bare "''" leaves the loop with nothing read, so it is turned into one quote here.
      if (lit.empty() && i >= 2 && s[i - 2] == u'\'' && s[i - 1] == u'\'') lit = u"'";
      addLiteral(out, lit);
      continue;
    }
    const size_t n = runLength(s, i, true);
    switch (c) {
      case u'd':
      case u'D': {
        static const Tk kinds[] = {Tk::Day, Tk::Day2, Tk::DayShort, Tk::DayLong};
        // d to dddd map in order; longer runs give the long day name.
        out.push_back({kinds[n < 4 ? n - 1 : 3]});
        break;
      }
      case u'M': {
        static const Tk kinds[] = {Tk::Month, Tk::Month2, Tk::MonShort, Tk::MonLong};
        out.push_back({kinds[n < 4 ? n - 1 : 3]});
        break;
      }
      case u'y':
      case u'Y':
        // "y" gives the year's last two digits unpadded, "yy" padded, and three or more give four
        // digits.
        out.push_back({n == 1 ? Tk::YearNoPad2 : n == 2 ? Tk::Year2 : Tk::Year4});
        break;
      case u'g':
        break;  // the era: nothing for the Gregorian calendar this runtime uses
      case u'h':
      case u'H':
        // Only lower-case "h" uses the 12-hour clock.
        out.push_back({n == 1 ? Tk::Hour : Tk::Hour2, u"", u"", c == u'h'});
        break;
      case u'm':
        out.push_back({n == 1 ? Tk::Min : Tk::Min2});
        break;
      case u's':
        out.push_back({n == 1 ? Tk::Sec : Tk::Sec2});
        break;
      case u't':
        // "t" prints the first character of the marker, "tt" the whole marker.
        out.push_back({n == 1 ? Tk::AmPmFirst : Tk::AmPmLocale});
        break;
      default:
        addLiteral(out, s.substr(i, n));
        break;
    }
    i += n;
  }
  return out;
}

// Writes the tokens out from Parts; pm is any hour from 12 to 23. The picture tokens read the
// locale's picture again each time they appear, and render it recursively.
ustr render(const std::vector<Token>& tokens, const Parts& p, const DateTimeFormats& f) {
  ustr out;
  const bool pm = p.hour >= 12;
  for (const Token& t : tokens) {
    switch (t.kind) {
      case Tk::Lit:
        out += t.text;
        break;
      case Tk::Day:
        out += toDecimal(p.date.day);
        break;
      case Tk::Day2:
        out += padded(p.date.day, 2);
        break;
      case Tk::DayShort:
        // dow runs 1 to 7 from Sunday, so it indexes the seven names from Sunday.
        out += f.shortDayNames[p.dow - 1];
        break;
      case Tk::DayLong:
        out += f.longDayNames[p.dow - 1];
        break;
      case Tk::Month:
        out += toDecimal(p.date.month);
        break;
      case Tk::Month2:
        out += padded(p.date.month, 2);
        break;
      case Tk::MonShort:
        out += f.shortMonthNames[p.date.month - 1];
        break;
      case Tk::MonLong:
        out += f.longMonthNames[p.date.month - 1];
        break;
      case Tk::YearNoPad2:
        // The year 2005 prints "5" here and "05" for Year2.
        out += toDecimal(p.date.year % 100);
        break;
      case Tk::Year2:
        out += padded(p.date.year % 100, 2);
        break;
      case Tk::Year4:
        // Years below 1000 are padded: year 5 prints "0005".
        out += padded(p.date.year, 4);
        break;
      case Tk::Hour:
      case Tk::Hour2: {
        int h = p.hour;
        // On the 12-hour clock both 0 and 12 print 12, and 13 prints 1.
        if (t.twelve) h = h % 12 == 0 ? 12 : h % 12;
        out += t.kind == Tk::Hour ? toDecimal(h) : padded(h, 2);
        break;
      }
      case Tk::Min:
        out += toDecimal(p.minute);
        break;
      case Tk::Min2:
        out += padded(p.minute, 2);
        break;
      case Tk::Sec:
        out += toDecimal(p.second);
        break;
      case Tk::Sec2:
        out += padded(p.second, 2);
        break;
      case Tk::Ms:
        out += toDecimal(p.msec);
        break;
      case Tk::Ms3:
        out += padded(p.msec, 3);
        break;
      case Tk::AmPmText:
        out += pm ? t.pm : t.text;
        break;
      case Tk::AmPmLocale:
        out += pm ? f.pmString : f.amString;
        break;
      case Tk::AmPmFirst: {
        const ustr& m = pm ? f.pmString : f.amString;
        if (!m.empty()) out.push_back(m[0]);
        break;
      }
      case Tk::ShortDate:
        out += render(readSystemPicture(f.shortDate), p, f);
        break;
      case Tk::LongDate:
        out += render(readSystemPicture(f.longDate), p, f);
        break;
      case Tk::ShortTime:
        out += render(readSystemPicture(f.shortTime), p, f);
        break;
      case Tk::LongTime:
        out += render(readSystemPicture(f.longTime), p, f);
        break;
      case Tk::DateTimeC:
        out += render(readSystemPicture(f.shortDate), p, f);
        // The time is added only when it is not midnight, so a whole-day value prints just the
        // short date.
        if (p.ms != 0) out += u" " + render(readSystemPicture(f.longTime), p, f);
        break;
    }
  }
  return out;
}

// ---- Reading ----------------------------------------------------------------------------------------------

bool isBlank(char16_t c) {
  // Control characters, the space and both no-break spaces count as blanks.
  return c <= u' ' || c == u'\u00A0' || c == u'\u202F';
}
bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
// Letters of any script count as letters; only what separates fields does not.
bool isWordChar(char16_t c) {
  // Word characters are what matchName checks, so that a name is not matched inside a longer word.
  return isAsciiLetter(c) || (c >= 0x80 && !isBlank(c));
}

void skipBlanks(uview s, size_t& i) {
  while (i < s.size() && isBlank(s[i])) ++i;
}

// Digits at i (at most maxDigits of them); false when there are none or more than maxDigits.
bool readNumber(uview s, size_t& i, size_t maxDigits, int64_t& value, size_t& digits) {
  size_t start = i;
  value = 0;
  while (i < s.size() && isDigit(s[i])) {
    if (i - start >= maxDigits) return false;
    value = value * 10 + (s[i] - u'0');
    ++i;
  }
  digits = i - start;
  return digits > 0;
}

// The longest of the names that the text at i starts with (letter case ignored) and that is not followed
// by more letters; returns its index or -1.
int matchName(uview s, size_t i, const ustr* names, int count, size_t& length) {
  int best = -1;
  length = 0;
  for (int k = 0; k < count; ++k) {
    const ustr& n = names[k];
    if (n.empty() || n.size() <= length || !startsWithNoCaseAscii(s.substr(i), n)) continue;
    size_t end = i + n.size();
    if (end < s.size() && isWordChar(s[end]) && isWordChar(n.back())) continue;
    best = k;
    length = n.size();
  }
  return best;
}

// A month name at i: 1..12, or 0.
int matchMonth(uview s, size_t i, const DateTimeFormats& f, size_t& length) {
  size_t longLen, shortLen;
  int l = matchName(s, i, f.longMonthNames, 12, longLen);
  int sh = matchName(s, i, f.shortMonthNames, 12, shortLen);
  // The long name wins when it matches at least as much text, so a name that is both long and
  // short still gives one month. Otherwise the short name is used.
  if (l >= 0 && longLen >= shortLen) {
    length = longLen;
    return l + 1;
  }
  if (sh >= 0) {
    length = shortLen;
    return sh + 1;
  }
  return 0;
}

struct Field {
  int64_t value = 0;
  size_t digits = 0;
  bool isName = false;  // a month name; value is the month
};

bool isDateSeparator(char16_t c, const DateTimeFormats& f) {
  return c == f.dateSeparator || c == u'/' || c == u'-' || c == u'.';
}

bool readField(uview s, size_t& i, const DateTimeFormats& f, Field& out) {
  if (i >= s.size()) return false;
  if (isDigit(s[i])) {
    out.isName = false;
    // Numbers are limited to nine digits. For a month name, value is the month and digits stays 0.
    return readNumber(s, i, 9, out.value, out.digits);
  }
  size_t len;
  int m = matchMonth(s, i, f, len);
  if (m == 0) return false;
  out = {m, 0, true};
  i += len;
  return true;
}

bool startsField(uview s, size_t i, const DateTimeFormats& f) {
  if (i >= s.size()) return false;
  size_t len;
  return isDigit(s[i]) || matchMonth(s, i, f, len) != 0;
}

// The order of day, month and year in the short date picture, as a text such as "DMY".
ustr fieldOrder(uview picture) {
  ustr order;
  for (size_t i = 0; i < picture.size(); ++i) {
    char16_t c = picture[i];
    if (c == u'\'') {
      size_t close = picture.find(u'\'', i + 1);
      if (close == uview::npos) break;
      i = close;
      continue;
    }
    char16_t k = c == u'd' || c == u'D' ? u'D' : c == u'M' ? u'M' : c == u'y' || c == u'Y' ? u'Y' : 0;
    if (k && order.find(k) == ustr::npos) order.push_back(k);
  }
  for (char16_t k : uview(u"DMY"))
    if (order.find(k) == ustr::npos) order.push_back(k);
  return order;
}

// A two-digit year falls in the hundred years that start 50 before the current year. With 2025 the
// base is 1975: 75 gives 1975, 74 gives 2074 and 05 gives 2005. With no current year the base is
// 1950.
int windowedYear(int64_t yy, int currentYear) {
  const int base = currentYear > 0 ? currentYear - 50 : 1950;
  int year = base / 100 * 100 + int(yy);
  return year < base ? year + 100 : year;
}

// Reads a date from i; i ends after the date (and any trailing separator), before blanks that follow it.
bool readDate(uview s, size_t& i, const DateTimeFormats& f, int currentYear, double& out) {
  // A leading day name ("Tue 09/12/2025") is passed over when it cannot be a month.
  if (i < s.size() && !isDigit(s[i])) {
    size_t shortLen, longLen, monthLen;
    const int sd = matchName(s, i, f.shortDayNames, 7, shortLen);
    const int ld = matchName(s, i, f.longDayNames, 7, longLen);
    const size_t dayLen = std::max(sd >= 0 ? shortLen : 0, ld >= 0 ? longLen : 0);
    // A name that is both a day name and a month name is read as the month.
    if (dayLen && matchMonth(s, i, f, monthLen) == 0) {
      i += dayLen;
      skipBlanks(s, i);
      if (i < s.size() && s[i] == u',') ++i;
      skipBlanks(s, i);
    }
  }

  // Blanks alone separate fields when the locale's picture uses them, or in a date with a month name.
  const bool blanksSeparate = isBlank(f.dateSeparator) || f.shortDate.find(u' ') != ustr::npos;
  Field fields[3];
  int count = 0;
  if (!readField(s, i, f, fields[count++])) return false;
  bool sawName = fields[0].isName;
  while (count < 3) {
    size_t j = i;
    skipBlanks(s, j);
    if (j < s.size() && isDateSeparator(s[j], f)) {
      ++j;
      skipBlanks(s, j);
      if (!startsField(s, j, f)) {
        if (count == 2) return false;  // "09/12/" is neither a day-month nor a full date
        break;
      }
    } else if (j == i || !(blanksSeparate || sawName || (j < s.size() && !isDigit(s[j]))) || !startsField(s, j, f)) {
      break;
    }
    i = j;
    if (!readField(s, i, f, fields[count++])) return false;
    sawName = sawName || fields[count - 1].isName;
  }
  // A single field is never a date.
  if (count < 2) return false;
  // A separator may close a full date ("2025. 12. 09.").
  if (count == 3) {
    size_t j = i;
    skipBlanks(s, j);
    if (j < s.size() && isDateSeparator(s[j], f) && (j + 1 == s.size() || isBlank(s[j + 1]))) i = j + 1;
  }

  ustr order = fieldOrder(f.shortDate);
  // Two fields are the day and month in the picture's order; the year then comes from currentYear
  // below.
  if (count == 2) order.erase(order.find(u'Y'), 1);
  int names = 0;
  for (int k = 0; k < count; ++k) names += fields[k].isName ? 1 : 0;
  // Two month names in one date fail.
  if (names > 1) return false;
  int64_t day = 0, month = 0, year = 0;
  size_t yearDigits = 0;
  if (names == 1) {
    // The name is the month; the numbers fill the other places in the picture's order.
    ustr rest = order;
    rest.erase(rest.find(u'M'), 1);
    size_t r = 0;
    for (int k = 0; k < count; ++k) {
      if (fields[k].isName) {
        month = fields[k].value;
      } else if (rest[r++] == u'D') {
        day = fields[k].value;
      } else {
        year = fields[k].value;
        yearDigits = fields[k].digits;
      }
    }
  } else {
    // A first field of three or more digits is read as the year, so a year-month-day text is read
    // as such even in a "DMY" locale.
    if (count == 3 && fields[0].digits >= 3 && order[0] != u'Y') order = u"YMD";
    for (int k = 0; k < count; ++k) {
      if (order[k] == u'D') day = fields[k].value;
      if (order[k] == u'M') month = fields[k].value;
      if (order[k] == u'Y') {
        year = fields[k].value;
        yearDigits = fields[k].digits;
      }
    }
  }
  if (count == 2) {
    // A day and month alone need a current year.
    if (currentYear <= 0) return false;
    year = currentYear;
  } else if (yearDigits <= 2) {
    year = windowedYear(year, currentYear);
  }
  // These limits keep the nine-digit fields within int before the cast. tryEncodeDate then rejects
  // zeros and days beyond the month's length.
  if (year > 9999 || month > 12 || day > 31) return false;
  return tryEncodeDate(int(year), int(month), int(day), out);
}

// A morning or afternoon marker at i: 1 for morning, 2 for afternoon, 0 for none.
int readMarker(uview s, size_t& i, const DateTimeFormats& f) {
  // Tries the locale's strings, then the English markers; even indexes are morning. matchName
  // skips empty locale strings.
  const ustr names[4] = {f.amString, f.pmString, u"AM", u"PM"};
  size_t len;
  int k = matchName(s, i, names, 4, len);
  if (k < 0) return 0;
  i += len;
  return k % 2 == 0 ? 1 : 2;
}

bool isTimeSeparator(char16_t c, const DateTimeFormats& f) {
  return c == f.timeSeparator || c == u':';
}

// A marker may stand before or after the numbers. Each part has at most two digits, the fraction
// at most three, and its separator may be ".", "," or a time separator.
bool readTime(uview s, size_t& i, const DateTimeFormats& f, double& out) {
  int marker = readMarker(s, i, f);
  if (marker) skipBlanks(s, i);
  int64_t hour, minute = 0, second = 0, msec = 0;
  size_t digits;
  if (!readNumber(s, i, 2, hour, digits)) return false;
  bool minutes = false;
  if (i < s.size() && isTimeSeparator(s[i], f)) {
    ++i;
    if (!readNumber(s, i, 2, minute, digits)) return false;
    minutes = true;
    if (i < s.size() && isTimeSeparator(s[i], f)) {
      ++i;
      if (!readNumber(s, i, 2, second, digits)) return false;
      if (i < s.size() && (s[i] == u'.' || s[i] == u',' || isTimeSeparator(s[i], f))) {
        ++i;
        if (!readNumber(s, i, 3, msec, digits)) return false;
        for (; digits < 3; ++digits) msec *= 10;  // a fraction of the second: ".5" is 500 ms
      }
    }
  }
  if (!marker) {
    size_t j = i;
    skipBlanks(s, j);
    if (j < s.size() && (marker = readMarker(s, j, f)) != 0) i = j;
  }
  // A bare number is no time: "10" fails, while "10 PM" and "10:30" are read.
  if (!minutes && !marker) return false;
  if (marker) {
    if (hour > 12) return false;
    // With a marker, 12 AM gives 0, 12 PM gives 12, 1 PM gives 13, and hours above 12 fail.
    hour = hour % 12 + (marker == 2 ? 12 : 0);
  }
  return tryEncodeTime(int(hour), int(minute), int(second), int(msec), out);
}

bool onlyBlanksFrom(uview s, size_t i) {
  skipBlanks(s, i);
  return i == s.size();
}

}  // namespace

// ---- Calendar ---------------------------------------------------------------------------------------------

bool isLeapYear(int y) {
  // Gregorian rule: every fourth year, except centuries that do not divide by 400.
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return kDays[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0);
}

bool tryEncodeDate(int year, int month, int day, double& out) {
  // Checks the day against the month's real length, so a leap day is accepted only in leap years.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  out = double(daysFromCivil(year, month, day));
  return true;
}

bool tryEncodeTime(int hour, int minute, int second, int msec, double& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  // The result is a fraction of a day: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
  out = double(((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsPerDay);
  return true;
}

// Maps a value to one continuous count of milliseconds, although the value's fraction has no sign:
// -1.25 gives -86400000 + 21600000 = -64800000, which is day -1 at 06:00.
bool toMilliseconds(double value, int64_t& ms) {
  if (!std::isfinite(value)) return false;
  const double whole = std::trunc(value);
  if (whole < double(kMinDay) || whole > double(kMaxDay)) return false;
  // The fraction is the time of day whatever the sign; a time that rounds up to a whole day moves to the
  // following midnight, which the continuous scale gives by itself.
  ms = int64_t(whole) * kMsPerDay + int64_t(std::llround(std::fabs(value - whole) * double(kMsPerDay)));
  // Rounding can push the last day past its last millisecond; this rejects that case.
  return ms <= (kMaxDay + 1) * kMsPerDay - 1;
}

bool fromMilliseconds(int64_t ms, double& out) {
  if (ms < kMinDay * kMsPerDay || ms > (kMaxDay + 1) * kMsPerDay - 1) return false;
  const int64_t days = floorDiv(ms, kMsPerDay);
  const double time = double(ms - days * kMsPerDay) / double(kMsPerDay);
  // Undoes toMilliseconds: below day 0 the fraction is subtracted, so day -1 at 06:00 gives -1.25
  // again.
  out = days >= 0 ? double(days) + time : double(days) - time;
  return true;
}

bool splitDateTime(double value, CivilDate& date, CivilTime& time) {
  Parts p;
  if (!split(value, p)) return false;
  date = p.date;
  time = {p.hour, p.minute, p.second, p.msec};
  return true;
}

int dayOfWeek(double value) {
  Parts p;
  return split(value, p) ? p.dow : 0;
}

int64_t timeOfDayMs(double value) {
  Parts p;
  return split(value, p) ? p.ms : 0;
}

// Moves by calendar months and keeps the time of day. A day past the target month's end is clamped
// to its last day, so the 31st plus one month in a 28-day February gives the 28th.
bool addMonths(double value, int64_t months, double& out) {
  Parts p;
  if (!split(value, p)) return false;
  // Far more months than the calendar holds cannot give a valid date; the bound keeps the sums exact.
  if (months > 200000 || months < -200000) return false;
  // The month is counted from year 0 so floorDiv can split it back; month 1 minus 2 months gives
  // month 11 of the year before.
  const int64_t index = int64_t(p.date.year) * 12 + (p.date.month - 1) + months;
  const int64_t year = floorDiv(index, 12);
  const int month = int(index - year * 12) + 1;
  if (year < 1 || year > 9999) return false;
  const int day = std::min(p.date.day, daysInMonth(int(year), month));
  return fromMilliseconds(daysFromCivil(int(year), month, day) * kMsPerDay + p.ms, out);
}

bool addMilliseconds(double value, int64_t ms, double& out) {
  int64_t linear;
  if (!toMilliseconds(value, linear)) return false;
  // Beyond this the result is out of range anyway, and the sum below cannot overflow.
  const int64_t kSpan = (kMaxDay - kMinDay + 2) * kMsPerDay;
  if (ms > kSpan || ms < -kSpan) return false;
  return fromMilliseconds(linear + ms, out);
}

bool dateAdd(double value, char16_t unit, int64_t amount, double& out) {
  const int64_t kLimit = int64_t(1) << 40;  // keeps amount * unit size within 64 bits
  if (amount > kLimit || amount < -kLimit) return false;
  switch (unit) {
    case u'D':
      return addMilliseconds(value, amount * kMsPerDay, out);
    case u'W':
      return addMilliseconds(value, amount * 7 * kMsPerDay, out);
    case u'M':
      return addMonths(value, amount, out);
    case u'Y':
      return addMonths(value, amount * 12, out);
    default:
      // Any other unit adds nothing but still checks that the value is in range.
      return addMilliseconds(value, 0, out);
  }
}

// Changes only the time of day and wraps around midnight; the result has no date part. 23:00 plus
// 2 hours gives 01:00, which is 3600000 / 86400000. An unknown unit returns the time of day
// unchanged.
bool timeAdd(double value, char16_t unit, int64_t amount, double& out) {
  Parts p;
  if (!split(value, p)) return false;
  int64_t step = unit == u'H' ? 3600000 : unit == u'M' ? 60000 : unit == u'S' ? 1000 : 0;
  // Only the amount modulo one day matters, which also keeps the product within 64 bits.
  const int64_t shift = floorMod(floorMod(amount, kMsPerDay) * step, kMsPerDay);
  out = double((p.ms + shift) % kMsPerDay) / double(kMsPerDay);
  return true;
}

namespace {
int64_t absDiffMs(double a, double b) {
  int64_t x, y;
  // -1 marks a value outside the range; both differences then give 0.
  if (!toMilliseconds(a, x) || !toMilliseconds(b, y)) return -1;
  return x > y ? x - y : y - x;
}
}  // namespace

int64_t dateDiff(double a, double b, char16_t unit) {
  const int64_t d = absDiffMs(a, b);
  if (d < 0) return 0;
  switch (unit) {
    case u'D':
      return d / kMsPerDay;
    case u'W':
      return d / (7 * kMsPerDay);
    case u'M':
      // A month counts as 30.4375 days and a year as 365.25, and the count is truncated: 59 days
      // is 1 month.
      return d / int64_t(std::llround(30.4375 * double(kMsPerDay)));
    case u'Y':
      return d / int64_t(std::llround(365.25 * double(kMsPerDay)));
    default:
      return 0;
  }
}

// Counts whole units of the full difference, days included, not only of the times of day: one day
// apart is 24 hours.
int64_t timeDiff(double a, double b, char16_t unit) {
  const int64_t d = absDiffMs(a, b);
  if (d < 0) return 0;
  switch (unit) {
    case u'H':
      return d / 3600000;
    case u'M':
      return d / 60000;
    case u'S':
      return d / 1000;
    default:
      return 0;
  }
}

// ---- Text -------------------------------------------------------------------------------------------------

ustr formatDateTime(uview format, double value, const DateTimeFormats& f) {
  Parts p;
  // A value out of range gives empty text.
  if (!split(value, p)) return ustr();
  return render(readRuntimeFormat(format, f), p, f);
}

ustr formatSystemPicture(uview picture, double value, const DateTimeFormats& f) {
  Parts p;
  if (!split(value, p)) return ustr();
  return render(readSystemPicture(picture), p, f);
}

ustr dateToStr(double value, const DateTimeFormats& f) {
  return formatSystemPicture(f.shortDate, value, f);
}
ustr timeToStr(double value, const DateTimeFormats& f) {
  return formatSystemPicture(f.longTime, value, f);
}
ustr dateTimeToStr(double value, const DateTimeFormats& f) {
  // "c" prints the short date, plus the long time when it is not midnight.
  return formatDateTime(u"c", value, f);
}

ustr timeStampText(double value) {
  Parts p;
  if (!split(value, p)) return ustr();
  // A fixed form independent of the locale, with a colon before the three millisecond digits.
  return padded(p.hour, 2) + u":" + padded(p.minute, 2) + u":" + padded(p.second, 2) + u":" + padded(p.msec, 3);
}

ustr dateStampText(double value) {
  Parts p;
  if (!split(value, p)) return ustr();
  // The year is not padded, and a colon joins the date to the time stamp.
  return toDecimal(p.date.year) + u"-" + padded(p.date.month, 2) + u"-" + padded(p.date.day, 2) + u":" +
         timeStampText(value);
}

bool tryStrToDate(uview text, const DateTimeFormats& f, double& out, int currentYear) {
  size_t i = 0;
  skipBlanks(text, i);
  double d;
  // Blanks may surround the date, but nothing else may follow it.
  if (!readDate(text, i, f, currentYear, d) || !onlyBlanksFrom(text, i)) return false;
  out = d;
  return true;
}

bool tryStrToTime(uview text, const DateTimeFormats& f, double& out) {
  size_t i = 0;
  skipBlanks(text, i);
  double t;
  if (!readTime(text, i, f, t) || !onlyBlanksFrom(text, i)) return false;
  out = t;
  return true;
}

bool tryStrToDateTime(uview text, const DateTimeFormats& f, double& out, int currentYear) {
  size_t i = 0;
  skipBlanks(text, i);
  double d, t = 0;
  // When the date cannot be read, or what follows it is not a time, the whole text is tried as a
  // time alone. tryStrToTime starts again from the beginning.
  if (readDate(text, i, f, currentYear, d)) {
    const size_t dateEnd = i;
    skipBlanks(text, i);
    if (i == text.size()) {
      out = d;
      return true;
    }
    // A "T" is taken only right after the date, with no blank before it.
    if (i == dateEnd && (text[i] == u'T' || text[i] == u't')) ++i;  // ISO 2025-12-09T10:30
    // i > dateEnd needs a blank or the "T" between date and time, so digits right after the date
    // never start its time.
    if (i > dateEnd && readTime(text, i, f, t) && onlyBlanksFrom(text, i)) {
      int64_t ms;
      if (!toMilliseconds(d, ms)) return false;
      // Joined on the linear scale, so a negative date value moves forward by its time as well.
      return fromMilliseconds(ms + int64_t(std::llround(t * double(kMsPerDay))), out);
    }
  }
  // A time alone is a time on the first day.
  return tryStrToTime(text, f, out);
}

}  // namespace cx
