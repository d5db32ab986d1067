// Dates as days since 1899-12-30 (the fraction is the time of day), on the proleptic Gregorian calendar.
#pragma once
#include <cstdint>

namespace cx {

struct CivilDate {
  int year = 1899, month = 12, day = 30;
};
struct CivilTime {
  int hour = 0, minute = 0, second = 0, msec = 0;
};

int64_t daysFromCivil(int year, int month, int day);  // days since 1899-12-30
CivilDate civilFromDays(int64_t days);
// Splits a date value into its calendar day and time of day (rounded to whole milliseconds).
void decodeDateTime(double value, CivilDate& date, CivilTime& time);

}  // namespace cx
