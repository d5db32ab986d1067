// The .xls reader (compound file and workbook records) on the input's bytes.
#include "data/workbook.h"
#include "platform/locale.h"
#include "fuzz/fuzz_support.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::DateTimeFormats formats;
  data::Workbook book;
  ustr error;
  if (!data::readXls(fuzz::bytesOf(data, size), book, error)) return 0;
  for (const data::Sheet& sheet : book.sheets)
    for (const auto& [r, row] : sheet.rows)
      for (const auto& [c, cell] : row) (void)data::cellText(cell, formats);
  return 0;
}
