// The built-in workbook engine behind the XL commands: sheets of cells kept in memory, read from and
// written to .xlsx files (a ZIP package of SpreadsheetML parts) through libzip and pugixml.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/locale.h"

namespace cx::data {

struct Cell {
  enum class Kind : uint8_t { Empty, Number, Text, Bool, Formula };
  Kind kind = Kind::Empty;
  ustr value;    // number text, text, "1"/"0"; for a formula its last computed value when known
  ustr formula;  // without the leading "="
  ustr format;   // number format code; empty: General
};

struct Sheet {
  ustr name;
  std::map<uint32_t, std::map<uint32_t, Cell>> rows;  // row -> column -> cell, both from 1

  const Cell* find(uint32_t row, uint32_t col) const;
  Cell& at(uint32_t row, uint32_t col) { return rows[row][col]; }
  void deleteRow(uint32_t row);
  void deleteColumn(uint32_t col);
  // Last used row and column (each its own maximum); 1, 1 for an empty sheet.
  std::pair<uint32_t, uint32_t> lastUsed() const;
};

struct Workbook {
  std::vector<Sheet> sheets;
  Sheet* sheet(uview name);  // exact, case-sensitive
};

// The text a cell shows as a value: numbers as stored, booleans "True"/"False", a formula's last value
// or, when none is known, the formula itself with its "=". A number under a date or time format is a
// date: it reads as the user's short date (and long time when it has one), or as the time alone when
// it has no day part, the way the spreadsheet application hands such a cell out.
ustr cellText(const Cell& c, const platform::DateTimeFormats& f);
// Whether a number format code shows a date or a time (day, month, year, hour or second letters
// outside quoted text, escapes and bracketed colour or locale tags).
bool isDateFormat(uview format);
// The code of a built-in number format id; empty for General and ids without one.
const char* builtinNumberFormat(unsigned id);
// Assigns a value as typing it would: "=..." is a formula, a plain number a number, else text.
void setCellValue(Cell& c, uview value);

// "A1" -> row 1, column 1. Nothing when the text is not a cell reference.
std::optional<std::pair<uint32_t, uint32_t>> parseCellRef(uview ref);
ustr columnName(uint32_t col);

// Reading and writing .xlsx files at a library path; false with a message on failure.
bool readXlsx(const std::string& path, Workbook& out, ustr& error);
bool writeXlsx(const std::string& path, const Workbook& book, ustr& error);
// Reading an .xls file's bytes (the binary format of 1997 and later; formulas give their last value).
bool readXls(std::string_view file, Workbook& out, ustr& error);

}  // namespace cx::data
