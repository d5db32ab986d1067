#include "core/calendar.h"

#include <cmath>

namespace cx {

// Days from 1970-01-01 for a civil date (H. Hinnant's algorithm), shifted to the 1899-12-30 epoch.
static constexpr int64_t kEpochShift = 25569;

int64_t daysFromCivil(int y, int m, int d) {
  int64_t yy = int64_t(y) - (m <= 2 ? 1 : 0);
  const int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
  const int64_t yoe = yy - era * 400;
  const int64_t mp = (m + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kEpochShift;
}

CivilDate civilFromDays(int64_t days) {
  int64_t z = days - kEpochShift + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate r;
  r.day = int(doy - (153 * mp + 2) / 5 + 1);
  r.month = int(mp < 10 ? mp + 3 : mp - 9);
  r.year = int(yoe + era * 400 + (r.month <= 2 ? 1 : 0));
  return r;
}

void decodeDateTime(double value, CivilDate& date, CivilTime& time) {
  // The whole part counts days and the fraction, whatever the sign, is the time of day
  // (-1.25 is 1899-12-29 06:00). Whole milliseconds are taken first so 23:59:59.9999 stays on its day.
  double whole = std::trunc(value);
  int64_t ms = int64_t(std::round(std::fabs(value - whole) * 86400000.0));
  int64_t days = int64_t(whole);
  if (ms >= 86400000) {
    ms -= 86400000;
    ++days;  // the next calendar day, also for negative values
  }
  date = civilFromDays(days);
  time.hour = int(ms / 3600000);
  time.minute = int(ms / 60000 % 60);
  time.second = int(ms / 1000 % 60);
  time.msec = int(ms % 1000);
}

}  // namespace cx
