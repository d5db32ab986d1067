// The XL commands and XLSheetToArray on the built-in workbook engine, or, when a script sets
// XL_APPLICATION to 1, on the spreadsheet application through its automation object. Handles are list
// positions plus 1; XLQuit empties a slot without removing it, so a handle number is never given out
// twice in a run.
#include <algorithm>
#include <optional>
#include <vector>

#include "core/paths.h"
#include "data/data_handlers.h"
#include "data/data_params.h"
#include "data/lib_path.h"
#include "data/office_probe.h"
#include "data/spreadsheet_app.h"
#include "data/workbook.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "system/file_support.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::data {

namespace {

using vars::resolveParam;
using vars::takeParam;

// A live slot holds either a built-in workbook or an application instance; both are null after
// XLQuit or a failed open, and slotOf then treats the handle as unknown.
struct BookSlot {
  std::unique_ptr<Workbook> book;        // the built-in engine's workbook, or
  std::unique_ptr<SpreadsheetApp> app;   // an instance of the application
  ustr file;  // where it was opened from or last saved to
};
struct BookList {
  std::vector<BookSlot> slots;
};

// Falls back to default-constructed formats when the run has no locale; the static outlives every
// call so the returned reference stays valid.
const platform::DateTimeFormats& dateFormats(RunContext& ctx) {
  static const platform::DateTimeFormats kDefaults;
  return ctx.os().locale ? ctx.os().locale->formats() : kDefaults;
}

// The one list shared by every XL command in a run, kept as a named resource of the run context.
BookList& books(RunContext& ctx) { return ctx.resource<BookList>("workbooks"); }

// Handle "2" selects slots[1]; zero, negative or too large numbers and emptied slots give nullptr.
BookSlot* slotOf(RunContext& ctx, const ustr& handleText) {
  const int32_t h = vars::MyStrToInt(handleText);
  BookList& list = books(ctx);
  if (h < 1 || size_t(h) > list.slots.size()) return nullptr;
  BookSlot& slot = list.slots[size_t(h) - 1];
  return slot.book || slot.app ? &slot : nullptr;
}

// Also nullptr for a slot held by the application, so callers that need the built-in engine can
// stop there.
Workbook* bookOf(RunContext& ctx, const ustr& handleText) {
  BookSlot* slot = slotOf(ctx, handleText);
  return slot ? slot->book.get() : nullptr;
}

// Whether the script asked for the spreadsheet application (XL_APPLICATION=1, as a variable or on
// the command line) instead of the built-in engine.
bool applicationChosen(RunContext& ctx) {
  // Only the exact trimmed text "1" chooses the application; an unset setting or any other value
  // keeps the built-in engine.
  ustr v;
  return vars::settingValue(ctx, u"XL_APPLICATION", v) && trim(v) == u"1";
}

// The application's check that the active workbook has a sheet of exactly that name.
bool assertAppSheet(RunContext& ctx, SpreadsheetApp& app, const ustr& name) {
  // A failure to read the sheet names is reported the same way as a missing sheet.
  std::vector<ustr> names;
  ustr error;
  if (app.sheetNames(names, error) && std::find(names.begin(), names.end(), name) != names.end()) return true;
  interp::performError(ctx, u"ERR: Worksheet " + name + u" does not exist in specified workbook");
  return false;
}

// XLCreate and XLOpen on the application: the slot is appended first; a failure quits the instance,
// empties the slot and, for a create, removes it again.
void startApp(RunContext& ctx, const ustr& file, const ustr& visible, const ustr& var, const ustr* password) {
  // The slot is appended before the instance starts, so on success the new handle is the list's
  // size. password is non-null only for XLOpen, which always passes one; a failed open keeps its
  // emptied slot, while a failed create pops it.
  BookList& list = books(ctx);
  list.slots.emplace_back();
  ustr error;
  std::unique_ptr<SpreadsheetApp> app = startSpreadsheetApp(error);
  bool ok = app != nullptr;
  // An open passes the password text even when it is empty.
  if (ok && password) ok = app->openWorkbook(file, *password, error);
  // A create adds a blank workbook and saves it at once only when a file name was given.
  if (ok && !password) ok = app->addWorkbook(error) && (file.empty() || app->saveAs(file, std::nullopt, error));
  if (ok) ok = app->setVisible(trim(visible) == u"1", error);
  // Alerts are switched off before quitting a failed instance.
  if (!ok) {
    if (app) {
      app->setDisplayAlerts(false);
      app->quit();
    }
    if (!password) list.slots.pop_back();
    storeValue(ctx, var, u"ERR");
    return;
  }
  list.slots.back().app = std::move(app);
  list.slots.back().file = file;
  storeValue(ctx, var, toDecimalUnsigned(list.slots.size()));
}

// The sheet, or nothing after reporting that the workbook has no sheet of that exact name.
Sheet* assertSheet(RunContext& ctx, Workbook& book, const ustr& name) {
  // Reports the missing sheet as a script error and leaves the result variable untouched.
  if (Sheet* s = book.sheet(name)) return s;
  interp::performError(ctx, u"ERR: Worksheet " + name + u" does not exist in specified workbook");
  return nullptr;
}

bool isLegacyBinary(uview file) { return equalsNoCaseAscii(extractFileExt(file), u".xls"); }

// Saves with every failure explained: a read-only file, a folder that cannot be written, a full disk.
bool saveBook(RunContext& ctx, const Workbook& book, const ustr& file, ustr& error) {
  // The checks run in this order: no usable name, a .xls target, an existing folder, a read-only
  // file; a file that does not exist yet passes the stat check and is created by writeXlsx.
  platform::FileOps& ops = system::fileOps(ctx);
  if (file.empty() || !system::usablePath(file)) {
    error = u"no file name";
    return false;
  }
  if (isLegacyBinary(file)) {
    error = u"only .xlsx workbooks can be written";
    return false;
  }
  if (const auto info = ops.stat(file)) {
    if (info->isFolder()) {
      error = file + u" is a folder";
      return false;
    }
    if (info->attributes & platform::kAttrReadOnly) {
      error = file + u" is read-only";
      return false;
    }
  }
  return writeXlsx(libraryPath(file), book, error);
}

// A .xls file is read whole into memory and parsed from its bytes; any other name is handed to the
// .xlsx reader by its library path.
bool loadBook(RunContext& ctx, const ustr& file, Workbook& book, ustr& error) {
  if (!system::isExistingFile(system::fileOps(ctx), file)) {
    error = file + u" does not exist";
    return false;
  }
  if (isLegacyBinary(file)) {
    platform::FileOps& ops = system::fileOps(ctx);
    std::string bytes;
    if (const int e = system::readWholeFile(ops, file, bytes)) {
      error = ops.errorMessage(e);
      return false;
    }
    return readXls(bytes, book, error);
  }
  return readXlsx(libraryPath(file), book, error);
}

// The third parameter is the variable name as written and is not resolved. The new workbook has
// one empty sheet "Sheet1" and is written to disk only when a file name was given.
void cxXlCreate(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr file = resolveParam(ctx, takeParam(p));
  const ustr visible = resolveParam(ctx, takeParam(p));  // the built-in engine has no window
  const ustr var = takeParam(p);
  if (applicationChosen(ctx)) return startApp(ctx, file, visible, var, nullptr);
  auto book = std::make_unique<Workbook>();
  book->sheets.push_back(Sheet{u"Sheet1", {}});
  ustr error;
  if (!file.empty() && !saveBook(ctx, *book, file, error)) {
    storeValue(ctx, var, u"ERR");  // a failed create leaves no slot behind
    return;
  }
  BookList& list = books(ctx);
  // Appending makes the new handle equal to the list's new size.
  list.slots.push_back({std::move(book), nullptr, file});
  storeValue(ctx, var, toDecimalUnsigned(list.slots.size()));
}

// Any text left after the variable name is a password; the built-in engine cannot open such a
// workbook and answers "ERR" without trying.
void cxXLOpen(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr file = resolveParam(ctx, takeParam(p));
  const ustr visible = resolveParam(ctx, takeParam(p));
  const ustr var = takeParam(p);
  const bool password = !p.empty();
  if (applicationChosen(ctx)) {
    const ustr given(p);  // the password is taken as written
    return startApp(ctx, file, visible, var, &given);
  }
  BookList& list = books(ctx);
  list.slots.emplace_back();  // a failed open keeps its slot, empty
  auto book = std::make_unique<Workbook>();
  ustr error;
  if (password || !loadBook(ctx, file, *book, error)) {
    storeValue(ctx, var, u"ERR");
    return;
  }
  // Fills the empty slot appended above, so the handle is again the list size.
  list.slots.back() = {std::move(book), nullptr, file};
  storeValue(ctx, var, toDecimalUnsigned(list.slots.size()));
}

// The answer for a cell address outside the sheet's grid, or nothing for one inside it.
std::optional<ustr> cellOutsideSheet(int32_t row, int32_t col) {
  // The same grid limits parseCellRef enforces; row 0, column 3 gives "ERR: The cell row 0, column
  // 3 is outside the sheet".
  if (row >= 1 && col >= 1 && row <= 1048576 && col <= 16384) return std::nullopt;
  return u"ERR: The cell row " + toDecimal(row) + u", column " + toDecimal(col) + u" is outside the sheet";
}

// Results go to the variable: "-1" for an unknown handle, the cell text, an empty string for a
// cell never set, or an error text; a missing sheet is a script error and leaves the variable
// unset.
void cxXLGetCell(RunContext& ctx, const ustr& params) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr sheetName = resolveParam(ctx, takeParam(p));
  const int32_t row = vars::MyStrToInt(resolveParam(ctx, takeParam(p)));
  const int32_t col = vars::MyStrToInt(resolveParam(ctx, takeParam(p)));
  const ustr var = takeParam(p);
  if (!slot) return storeValue(ctx, var, u"-1");
  if (SpreadsheetApp* app = slot->app.get()) {
    if (!assertAppSheet(ctx, *app, sheetName)) return;
    ustr text, error;
    return storeValue(ctx, var, app->cellText(sheetName, row, col, text, error) ? text : u"ERR: " + error);
  }
  Workbook* book = slot->book.get();
  Sheet* sheet = assertSheet(ctx, *book, sheetName);
  if (!sheet) return;
  if (const auto outside = cellOutsideSheet(row, col)) return storeValue(ctx, var, *outside);
  // The row and column are positive here, so the casts to unsigned keep their values.
  const Cell* c = sheet->find(uint32_t(row), uint32_t(col));
  storeValue(ctx, var, c ? cellText(*c, dateFormats(ctx)) : ustr());
}

// Answers "0" on success and "-1" for an unknown handle; at() creates the row and cell when they
// do not exist yet.
void cxXLSetCell(RunContext& ctx, const ustr& params) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr sheetName = resolveParam(ctx, takeParam(p));
  const int32_t row = vars::MyStrToInt(resolveParam(ctx, takeParam(p)));
  const int32_t col = vars::MyStrToInt(resolveParam(ctx, takeParam(p)));
  const ustr value = resolveParam(ctx, takeParam(p));
  const ustr var = takeParam(p);
  if (!slot) return storeValue(ctx, var, u"-1");
  if (SpreadsheetApp* app = slot->app.get()) {
    if (!assertAppSheet(ctx, *app, sheetName)) return;
    ustr error;
    return storeValue(ctx, var, app->setCell(sheetName, row, col, value, error) ? u"0" : u"ERR: " + error);
  }
  Workbook* book = slot->book.get();
  Sheet* sheet = assertSheet(ctx, *book, sheetName);
  if (!sheet) return;
  if (const auto outside = cellOutsideSheet(row, col)) return storeValue(ctx, var, *outside);
  setCellValue(sheet->at(uint32_t(row), uint32_t(col)), value);
  storeValue(ctx, var, u"0");
}

// The text after the handle is the file name, optionally followed by a comma and a format number.
// The application slot receives the format as given; display alerts are off during its save and
// restored afterwards.
void cxXLSave(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr handle = resolveParam(ctx, takeParam(p));
  const size_t comma = p.find(u',');
  const ustr file = resolveParam(ctx, p.substr(0, comma));
  if (BookSlot* slot = slotOf(ctx, handle); slot && slot->app) {
    std::optional<int32_t> format;
    if (comma != uview::npos) format = vars::MyStrToInt(resolveParam(ctx, p.substr(comma + 1)));
    ustr error;
    slot->app->setDisplayAlerts(false);
    const bool saved = slot->app->saveAs(file, format, error);
    slot->app->setDisplayAlerts(true);
    // A failed save is reported: a script must not go on believing its work is stored.
    if (!saved) return interp::performError(ctx, u"XLSave cannot save " + file + u": " + error);
    slot->file = file;
    return;
  }
  // The format is checked before the handle, so a wrong format is reported even for an unknown
  // handle.
  if (comma != uview::npos) {
    // 51 is the .xlsx format and 0 leaves the choice to the name; the engine writes no other.
    const int32_t format = vars::MyStrToInt(resolveParam(ctx, p.substr(comma + 1)));
    if (format != 51 && format != 0) {
      interp::performError(ctx, u"XLSave cannot write the file format " + toDecimal(format) +
                                    u": the built-in workbook engine writes .xlsx (51)");
      return;
    }
  }
  // An unknown or emptied handle is ignored without a message.
  Workbook* book = bookOf(ctx, handle);
  if (!book) return;
  ustr error;
  if (!saveBook(ctx, *book, file, error)) {
    interp::performError(ctx, u"XLSave cannot save " + file + u": " + error);
    return;
  }
  // The handle is valid here because bookOf found its workbook, so the index is in range;
  // recording the name marks where the workbook was last saved.
  books(ctx).slots[size_t(vars::MyStrToInt(handle)) - 1].file = file;
}

// Out-of-range handles are ignored. The slot is emptied rather than erased, so later handles keep
// their positions and numbers are not reused.
void cxXLQuit(RunContext& ctx, const ustr& params) {
  const int32_t h = vars::MyStrToInt(resolveParam(ctx, params));
  BookList& list = books(ctx);
  if (h < 1 || size_t(h) > list.slots.size()) return;
  BookSlot& slot = list.slots[size_t(h) - 1];
  if (slot.app) {
    slot.app->setDisplayAlerts(false);
    slot.app->quit();
    slot.app.reset();
  }
  slot = {};
}

// Errors from the application are discarded. In the built-in engine an empty or existing name is
// ignored without a message, and a new sheet goes after the last one.
void cxXLAddSheet(RunContext& ctx, const ustr& params) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr name = resolveParam(ctx, p);
  if (slot && slot->app) {
    ustr ignored;
    slot->app->addSheet(name, ignored);
    return;
  }
  Workbook* book = slot ? slot->book.get() : nullptr;
  if (!book || name.empty() || book->sheet(name)) return;  // a duplicate name is refused, as renaming is
  book->sheets.push_back(Sheet{name, {}});
}

// A missing sheet is a script error in both engines; the application's own delete error is
// discarded.
void cxXLDelSheet(RunContext& ctx, const ustr& params) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr name = resolveParam(ctx, p);
  if (slot && slot->app) {
    if (!assertAppSheet(ctx, *slot->app, name)) return;
    ustr ignored;
    slot->app->setDisplayAlerts(false);
    slot->app->deleteSheet(name, ignored);
    slot->app->setDisplayAlerts(true);
    return;
  }
  Workbook* book = slot ? slot->book.get() : nullptr;
  if (!book || !assertSheet(ctx, *book, name)) return;
  // Deleting the only sheet is ignored without a message.
  if (book->sheets.size() == 1) return;  // a workbook keeps at least one sheet
  std::erase_if(book->sheets, [&](const Sheet& s) { return s.name == name; });
}

// Shared by XLDelRow and XLDelCol; row selects which kind of line the third parameter names.
void deleteLine(RunContext& ctx, const ustr& params, bool row) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr name = resolveParam(ctx, takeParam(p));
  const ustr which = resolveParam(ctx, p);
  if (slot && slot->app) {
    if (!assertAppSheet(ctx, *slot->app, name)) return;
    ustr ignored;
    slot->app->setDisplayAlerts(false);
    slot->app->deleteLine(name, which, row, ignored);
    slot->app->setDisplayAlerts(true);
    return;
  }
  Workbook* book = slot ? slot->book.get() : nullptr;
  if (!book) return;
  Sheet* sheet = assertSheet(ctx, *book, name);
  if (!sheet) return;
  // A row is given by its number; a column by its number or its letters.
  int32_t n = vars::MyStrToInt(which);
  // When the text reads as 0, it is tried as column letters with a row appended: "C" becomes "C1"
  // and gives column 3.
  if (!row && n == 0) {
    if (const auto ref = parseCellRef(which + u"1")) n = int32_t(ref->second);
  }
  // A number below 1, or letters that are not a column, deletes nothing.
  if (n < 1) return;
  row ? sheet->deleteRow(uint32_t(n)) : sheet->deleteColumn(uint32_t(n));
}

void cxXLDelRow(RunContext& ctx, const ustr& params) { deleteLine(ctx, params, true); }
void cxXLDelCol(RunContext& ctx, const ustr& params) { deleteLine(ctx, params, false); }

// The handle is the text before the first comma and the macro name the resolved rest; an unknown
// handle does nothing and the application's errors are discarded.
void cxXLRun(RunContext& ctx, const ustr& params) {
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, vars::beforeFirstComma(params)));
  if (!slot) return;
  if (slot->app) {
    const size_t comma = params.find(u',');
    ustr ignored;
    slot->app->run(comma == ustr::npos ? ustr() : resolveParam(ctx, uview(params).substr(comma + 1)), ignored);
    return;
  }
  // Macros run only inside the spreadsheet application; the built-in engine holds the workbook.
  if (!spreadsheetAutomationInstalled())
    interp::performError(ctx, u"XLRun needs the spreadsheet application's automation object (Excel.Application), "
                              u"which is not installed on this machine");
  else
    interp::performError(ctx, u"XLRun cannot run macros in a workbook opened by the built-in workbook engine "
                              u"(set XL_APPLICATION to 1 before XLCreate or XLOpen)");
}

// The two result variables are set only on success. An empty built-in sheet reports 1 and 1, and
// cells holding only a format do not count.
void cxXLGetSheetDims(RunContext& ctx, const ustr& params) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr name = resolveParam(ctx, takeParam(p));
  const ustr rowsVar = takeParam(p);
  const ustr colsVar = takeParam(p);
  if (slot && slot->app) {
    if (!assertAppSheet(ctx, *slot->app, name)) return;
    int32_t r = 0, c = 0;
    ustr error;
    if (!slot->app->lastUsedCell(name, r, c, error)) return interp::performError(ctx, u"ERR: " + error);
    storeValue(ctx, rowsVar, toDecimal(r));
    return storeValue(ctx, colsVar, toDecimal(c));
  }
  Workbook* book = slot ? slot->book.get() : nullptr;
  if (!book) return;
  Sheet* sheet = assertSheet(ctx, *book, name);
  if (!sheet) return;
  const auto [r, c] = sheet->lastUsed();
  storeValue(ctx, rowsVar, toDecimalUnsigned(r));
  storeValue(ctx, colsVar, toDecimalUnsigned(c));
}

// Names are joined by ";" in workbook order, for example "Sheet1;Data"; an unknown handle leaves
// the variable unset.
void cxXLGetSheetNames(RunContext& ctx, const ustr& params) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr var = takeParam(p);
  if (!slot) return;
  std::vector<ustr> list;
  if (slot->app) {
    ustr error;
    if (!slot->app->sheetNames(list, error)) return interp::performError(ctx, u"ERR: " + error);
  } else {
    // slotOf returns only slots holding a workbook or an application, so book is non-null when app
    // is null.
    for (const Sheet& s : slot->book->sheets) list.push_back(s.name);
  }
  ustr names;
  for (const ustr& n : list) {
    if (!names.empty()) names += u';';
    names += n;
  }
  storeValue(ctx, var, names);
}

// The range is one reference or two joined by ":" whose corners may come in any order; the format
// is copied into every cell of it.
void cxXLSetRangeFormat(RunContext& ctx, const ustr& params) {
  uview p = params;
  BookSlot* slot = slotOf(ctx, resolveParam(ctx, takeParam(p)));
  const ustr name = resolveParam(ctx, takeParam(p));
  const ustr range = resolveParam(ctx, takeParam(p));
  const ustr format = resolveParam(ctx, p);
  if (slot && slot->app) {
    if (!assertAppSheet(ctx, *slot->app, name)) return;
    ustr error;
    if (!slot->app->setRangeFormat(name, range, format, error)) interp::performError(ctx, u"ERR: " + error);
    return;
  }
  Workbook* book = slot ? slot->book.get() : nullptr;
  if (!book) return;
  Sheet* sheet = assertSheet(ctx, *book, name);
  if (!sheet) return;
  const size_t colon = range.find(u':');
  const auto from = parseCellRef(uview(range).substr(0, colon));
  // A single reference acts as a range of one cell.
  const auto to = colon == ustr::npos ? from : parseCellRef(uview(range).substr(colon + 1));
  if (!from || !to) {
    interp::performError(ctx, u"ERR: " + range + u" is not a range of cells");
    return;
  }
  // The product is taken in 64 bits because a full sheet, 1048576 rows by 16384 columns, exceeds
  // 32 bits. "B5:A1" covers rows 1 to 5 and columns 1 to 2, 10 cells.
  const uint64_t cells = uint64_t(std::max(from->first, to->first) - std::min(from->first, to->first) + 1) *
                         (std::max(from->second, to->second) - std::min(from->second, to->second) + 1);
  if (cells > 10000000) {
    interp::performError(ctx, u"ERR: the range " + range + u" is too large");
    return;
  }
  // Cells created here stay Empty with only a format, so they do not change lastUsed.
  for (uint32_t r = std::min(from->first, to->first); r <= std::max(from->first, to->first); ++r)
    for (uint32_t c = std::min(from->second, to->second); c <= std::max(from->second, to->second); ++c)
      sheet->at(r, c).format = format;
}

// Fills the array with the sheet's used rectangle, from row 1 and column 1. The array name is
// taken as written; a missing file or sheet gives a marker value instead of an error, while a file
// that cannot be read is a script error.
void cxXLSFileToArray(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr file = resolveParam(ctx, takeParam(p));
  const ustr sheetName = resolveParam(ctx, takeParam(p));
  const ustr array(p);
  if (!system::isExistingFile(system::fileOps(ctx), file)) return storeValue(ctx, array, u"##NOFILE##");
  Workbook book;
  ustr error;
  if (!loadBook(ctx, file, book, error)) {
    interp::performError(ctx, u"XLSheetToArray cannot read " + file + u": " + error);
    return;
  }
  const Sheet* sheet = book.sheet(sheetName);
  if (!sheet) return storeValue(ctx, array, u"##NOSHEET##");
  // An empty sheet still yields one row with one empty element, because lastUsed reports 1, 1.
  const auto [rows, cols] = sheet->lastUsed();
  const platform::DateTimeFormats& dates = dateFormats(ctx);
  for (uint32_t r = 1; r <= rows; ++r) {
    for (uint32_t c = 1; c <= cols; ++c) {
      const Cell* cell = sheet->find(r, c);
      // Cells never set inside the rectangle become empty elements, so every row has the same
      // number of columns.
      storeElement(ctx, array, elementName(array, r, toDecimalUnsigned(c)), cell ? cellText(*cell, dates) : ustr());
    }
    storeElement(ctx, array, elementName(array, r, u"count"), toDecimalUnsigned(cols));
  }
  storeElement(ctx, array, array + u"_count", toDecimalUnsigned(rows));
  // The header value is stored last, after every element and count.
  storeElement(ctx, array, array, kArrayHeader);
}

}  // namespace

// The table is static so the returned span stays valid after the call; each entry binds a handler
// name to its function in this file.
std::span<const interp::HandlerEntry> workbookHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxXlCreate", cxXlCreate},
      {"cxXLOpen", cxXLOpen},
      {"cxXLGetCell", cxXLGetCell},
      {"cxXLSetCell", cxXLSetCell},
      {"cxXLSave", cxXLSave},
      {"cxXLQuit", cxXLQuit},
      {"cxXLAddSheet", cxXLAddSheet},
      {"cxXLDelSheet", cxXLDelSheet},
      {"cxXLDelRow", cxXLDelRow},
      {"cxXLDelCol", cxXLDelCol},
      {"cxXLRun", cxXLRun},
      {"cxXLGetSheetDims", cxXLGetSheetDims},
      {"cxXLGetSheetNames", cxXLGetSheetNames},
      {"cxXLSetRangeFormat", cxXLSetRangeFormat},
      {"cxXLSFileToArray", cxXLSFileToArray},
  };
  return rows;
}

}  // namespace cx::data
