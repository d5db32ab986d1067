/*
 * Keeps sheets as sparse ordered maps from row to column to cell, both keyed from 1, and provides
 * the operations on them: lookup, deleting a row or column, finding the used extent and finding a
 * sheet by name. It also turns stored cells into display text, deciding through isDateFormat and
 * serialDate whether a number under a format reads as a date. setCellValue classifies typed text
 * with plainNumber. parseCellRef and columnName convert between column letters and numbers, so
 * "AA" and 27 correspond in both directions.
 */
#include "data/workbook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/datetime.h"
#include "core/numbers.h"

namespace cx::data {

// Read-only lookup that never inserts, unlike at(), which creates the row and the cell on demand;
// nullptr for a missing row or column.
const Cell* Sheet::find(uint32_t row, uint32_t col) const {
  const auto r = rows.find(row);
  if (r == rows.end()) return nullptr;
  const auto c = r->second.find(col);
  return c == r->second.end() ? nullptr : &c->second;
}

// Rebuilds the row map because keys cannot be changed in place: rows below the deleted one keep
// their numbers, rows above move down by one, and the deleted row's cells are dropped. Deleting
// row 3 of rows {2, 3, 5} leaves {2, 4}.
void Sheet::deleteRow(uint32_t row) {
  std::map<uint32_t, std::map<uint32_t, Cell>> moved;
  for (auto& [r, cells] : rows) {
    if (r < row) moved.emplace(r, std::move(cells));
    else if (r > row) moved.emplace(r - 1, std::move(cells));
  }
  rows = std::move(moved);
}

// The same renumbering as deleteRow, applied to the column map of every row; a row left with no
// cells stays in the map.
void Sheet::deleteColumn(uint32_t col) {
  for (auto& [r, cells] : rows) {
    std::map<uint32_t, Cell> moved;
    for (auto& [c, cell] : cells) {
      if (c < col) moved.emplace(c, std::move(cell));
      else if (c > col) moved.emplace(c - 1, std::move(cell));
    }
    cells = std::move(moved);
  }
}

// Only cells with a value count, so cells created by at() that still have kind Empty (for example
// those that only got a format) do not widen the extent. Starting both maxima at 1 gives 1, 1 for
// an empty sheet.
std::pair<uint32_t, uint32_t> Sheet::lastUsed() const {
  uint32_t maxRow = 1, maxCol = 1;
  for (const auto& [r, cells] : rows) {
    for (const auto& [c, cell] : cells) {
      if (cell.kind == Cell::Kind::Empty) continue;
      maxRow = std::max(maxRow, r);
      maxCol = std::max(maxCol, c);
    }
  }
  return {maxRow, maxCol};
}

// Linear search returning the first sheet whose name matches exactly.
Sheet* Workbook::sheet(uview name) {
  for (Sheet& s : sheets) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// The ids without a case, including 0, fall to the empty string, which callers treat as General.
const char* builtinNumberFormat(unsigned id) {
  switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/?\?";
    case 14: return "mm-dd-yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return "";
  }
}

// Scans only the first section and skips the parts whose letters are not date letters: quoted
// text, the character after an escape, pad or repeat sign, and bracketed tags that are not elapsed
// times. "0.00E+00" gives false because E is not one of D, M, Y, H or S, "[Red]d-mmm" gives true
// at the d, and "\d0" gives false.
bool isDateFormat(uview format) {
  if (format.empty() || equalsNoCaseAscii(format, u"General")) return false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t ch = format[i];
    if (ch == u'"') {  // literal text
      const size_t close = format.find(u'"', i + 1);
      // An unclosed quote ends the scan without a date.
      if (close == uview::npos) return false;
      i = close;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {  // an escaped, padded or repeated character
      ++i;
    } else if (ch == u'[') {
      // [h], [mm] and [ss] are elapsed times; [Red], [$-409] and conditions are not letters of a date.
      const size_t close = format.find(u']', i + 1);
      if (close == uview::npos) return false;
      const uview tag = format.substr(i + 1, close - i - 1);
      // A tag made only of h, m and s letters, such as [h] or [mm], is an elapsed time and so
      // counts as a date format.
      if (!tag.empty() && tag.find_first_not_of(u"hHmMsS") == uview::npos) return true;
      i = close;
    } else if (ch == u';') {
      return false;  // the first section decides for a positive number
    } else {
      switch (asciiUpper(ch)) {
        case u'D': case u'M': case u'Y': case u'H': case u'S': return true;
        default: break;
      }
    }
  }
  return false;
}

namespace {

// A stored serial as a date-time of the runtime (days since 1899-12-30). The spreadsheet counts a 29
// February 1900 that never was, so serials before it are one day later in the runtime's count.
bool serialDate(uview text, double& out) {
  double v = 0;
  if (!parseDecimalStrict(text, v) || !std::isfinite(v)) return false;
  // Serial 1 becomes 2, which in the runtime's count (0 for 30 December 1899) is 1 January 1900;
  // from 60 on, both counts already agree, so 61 stays 61.
  out = v >= 1 && v < 60 ? v + 1 : v;
  return true;
}

}  // namespace

// Booleans compare their stored text with "1", so any other value reads as False.
ustr cellText(const Cell& c, const platform::DateTimeFormats& f) {
  switch (c.kind) {
    case Cell::Kind::Bool: return c.value == u"1" ? u"True" : u"False";
    case Cell::Kind::Formula:
      // A formula without a known result shows its text; one with a result falls through and is
      // treated like a number, date formats included.
      if (c.value.empty()) return u"=" + c.formula;
      [[fallthrough]];
    case Cell::Kind::Number: {
      double date = 0;
      if (isDateFormat(c.format) && serialDate(c.value, date)) {
        // A value in [0, 1) has no day part and is shown as a time alone; 0.5 under "h:mm" gives
        // the time formatter's noon.
        const ustr text = date >= 0 && date < 1 ? timeToStr(date, f) : dateTimeToStr(date, f);
        if (!text.empty()) return text;  // a serial outside the calendar stays a number
      }
      return c.value;
    }
    default: return c.value;
  }
}

namespace {

// A plain decimal number as a spreadsheet accepts it when typed: sign, digits, one ".", exponent.
bool plainNumber(uview t) {
  // Digits are counted on both sides of the point together, so ".5" and "5." pass while "." and
  // "+" fail.
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) ++digits;
  if (i < t.size() && t[i] == u'.') {
    ++i;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) ++digits;
  }
  if (!digits) return false;
  // An exponent needs at least one digit after its optional sign: "1e5" passes, "1e" and "1e+"
  // fail.
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    size_t e = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) ++e;
    if (!e) return false;
  }
  // Anything left over, such as spaces or a second point, makes the text non-numeric.
  return i == t.size();
}

}  // namespace

// The formula is cleared first so no kind keeps a stale formula; the format is left as it is, so a
// value set later shows under a format set earlier.
void setCellValue(Cell& c, uview value) {
  c.formula.clear();
  if (value.empty()) {
    c.kind = Cell::Kind::Empty;
    c.value.clear();
  } else if (value.size() > 1 && value[0] == u'=') {
    c.kind = Cell::Kind::Formula;
    c.formula = ustr(value.substr(1));
    c.value.clear();
  } else if (plainNumber(value)) {
    c.kind = Cell::Kind::Number;
    // A leading "+" is dropped so "+12" is stored as "12"; a "-" is kept.
    c.value = ustr(value[0] == u'+' ? value.substr(1) : value);
  } else {
    c.kind = Cell::Kind::Text;
    c.value = ustr(value);
  }
}

// Each "$" is optional and skipped. Letters accumulate in base 26 with A as 1, so "AA" is 27 and
// "XFD" is 16384, the largest allowed; the checks inside the loops stop long input before the
// 64-bit sums can overflow. "$B$12" gives row 12, column 2.
std::optional<std::pair<uint32_t, uint32_t>> parseCellRef(uview ref) {
  size_t i = 0;
  uint64_t col = 0, row = 0;
  if (i < ref.size() && ref[i] == u'$') ++i;
  const size_t letters = i;
  for (; i < ref.size() && asciiUpper(ref[i]) >= u'A' && asciiUpper(ref[i]) <= u'Z'; ++i) {
    col = col * 26 + uint64_t(asciiUpper(ref[i]) - u'A' + 1);
    if (col > 16384) return std::nullopt;
  }
  if (i == letters) return std::nullopt;
  if (i < ref.size() && ref[i] == u'$') ++i;
  const size_t digits = i;
  for (; i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9'; ++i) {
    row = row * 10 + uint64_t(ref[i] - u'0');
    if (row > 1048576) return std::nullopt;
  }
  // Rejects a reference with no digits, with trailing characters, or with row 0.
  if (i == digits || i != ref.size() || row == 0) return std::nullopt;
  return std::make_pair(uint32_t(row), uint32_t(col));
}

// The inverse of parseCellRef's letter arithmetic: subtracting 1 before each division makes A to Z
// map to 1 to 26, so 27 gives "AA" and 0 gives an empty string.
ustr columnName(uint32_t col) {
  ustr out;
  while (col > 0) {
    const uint32_t d = (col - 1) % 26;
    out.insert(out.begin(), char16_t(u'A' + d));
    col = (col - 1) / 26;
  }
  return out;
}

}  // namespace cx::data
