// The user's date and time formats: the Windows locale on Windows; a fixed, documented default on the
// native build (dd/mm/yyyy, hh:nn:ss), which tests may change.
#pragma once
#include "core/text.h"

namespace cx::platform {

struct DateTimeFormats {
  ustr shortDate = u"dd/MM/yyyy";   // letters as the system writes them (d, M, y)
  ustr longDate = u"dddd, d MMMM yyyy";
  ustr shortTime = u"HH:mm";
  ustr longTime = u"HH:mm:ss";
  char16_t dateSeparator = u'/';
  char16_t timeSeparator = u':';
  ustr amString = u"AM";
  ustr pmString = u"PM";
  ustr shortMonthNames[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                              u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  ustr longMonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                             u"July",    u"August",   u"September", u"October", u"November", u"December"};
  ustr shortDayNames[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  ustr longDayNames[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
};

class Locale {
 public:
  virtual ~Locale() = default;
  virtual const DateTimeFormats& formats() = 0;
  // Sorted lists of the user's: letter case ignored, the user's collation. Nothing where the system
  // offers none (the native build sorts by a fixed case folding instead).
  virtual bool hasCollation() { return false; }
  // Negative, zero or positive as a sorts before, with or after b.
  virtual int collateNoCase(uview a, uview b) { return 0; }
};

Locale& systemLocale();

}  // namespace cx::platform
