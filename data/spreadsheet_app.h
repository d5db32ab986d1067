// The spreadsheet application driven through its automation object, for scripts that choose it
// (XL_APPLICATION=1) over the built-in workbook engine: each handle is one running instance with its
// active workbook. Every member answers false with the application's (or the system's) failure text.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/text.h"

namespace cx::data {

class SpreadsheetApp {
 public:
  virtual ~SpreadsheetApp() = default;
  virtual bool addWorkbook(ustr& error) = 0;
  virtual bool openWorkbook(uview file, uview password, ustr& error) = 0;
  virtual bool saveAs(uview file, std::optional<int32_t> format, ustr& error) = 0;
  virtual bool setVisible(bool visible, ustr& error) = 0;
  virtual void setDisplayAlerts(bool on) = 0;
  virtual void quit() = 0;
  virtual bool sheetNames(std::vector<ustr>& names, ustr& error) = 0;
  virtual bool cellText(uview sheet, int32_t row, int32_t col, ustr& text, ustr& error) = 0;
  virtual bool setCell(uview sheet, int32_t row, int32_t col, uview value, ustr& error) = 0;
  virtual bool addSheet(uview name, ustr& error) = 0;
  virtual bool deleteSheet(uview sheet, ustr& error) = 0;
  // Rows(which).Delete or Columns(which).Delete, cells moving up or left.
  virtual bool deleteLine(uview sheet, uview which, bool row, ustr& error) = 0;
  virtual bool run(uview macro, ustr& error) = 0;
  virtual bool lastUsedCell(uview sheet, int32_t& row, int32_t& col, ustr& error) = 0;
  virtual bool setRangeFormat(uview sheet, uview range, uview format, ustr& error) = 0;
};

// A new instance of the application, or nothing with the reason (not installed, not supported here).
std::unique_ptr<SpreadsheetApp> startSpreadsheetApp(ustr& error);

}  // namespace cx::data
