// Date and time parsing, and formatting with a picture taken from the input.
#include "core/datetime.h"
#include "fuzz/fuzz_support.h"
#include "platform/locale.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::DateTimeFormats f;
  const ustr text = fuzz::textOf(data, size);
  double v = 0;
  if (tryStrToDateTime(text, f, v, 2026)) (void)dateTimeToStr(v, f);
  (void)tryStrToDate(text, f, v, 2026);
  (void)tryStrToTime(text, f, v);
  (void)formatDateTime(text, 46000.5, f);
  (void)formatSystemPicture(text, 46000.5, f);
  return 0;
}
