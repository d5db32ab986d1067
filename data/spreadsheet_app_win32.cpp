// The spreadsheet application's published object model, called late-bound: the application, its
// Workbooks and ActiveWorkbook, Worksheets by name or number, Cells, Range, Rows, Columns.
#include "data/spreadsheet_app.h"
#include "platform/win32/dispatch_call.h"

namespace cx::data {

namespace {

using platform::win32::Dispatch;
using platform::win32::Variant;

constexpr int32_t kLastCell = 11;     // SpecialCells: the last used cell
// deleteLine passes this shift to Delete for rows as well as columns.
constexpr int32_t kShiftToLeft = -4159;

// Each member walks the object model down from the application through late-bound calls. The steps
// are chained with && so the first failing step stops the walk and leaves its text in error.
// Intermediate objects are locals that live only for the one call.
class AutomationApp : public SpreadsheetApp {
 public:
  explicit AutomationApp(Dispatch app) : app_(std::move(app)) {}
  ~AutomationApp() override = default;

  bool addWorkbook(ustr& error) override {
    Dispatch books;
    // Workbooks.Add is called with no arguments, and its result is discarded.
    return app_.object(L"Workbooks", {}, books, error) && books.call(L"Add", {}, nullptr, error);
  }
  bool openWorkbook(uview file, uview password, ustr& error) override {
    Dispatch books;
    const Variant f(file), p(password);
    // FileName and Password are passed as named arguments, so they bind by name rather than by
    // position.
    return app_.object(L"Workbooks", {}, books, error) &&
           books.call(L"Open", {&f.v, &p.v}, nullptr, error, {L"FileName", L"Password"});
  }
  bool saveAs(uview file, std::optional<int32_t> format, ustr& error) override {
    Dispatch book;
    if (!app_.object(L"ActiveWorkbook", {}, book, error)) return false;
    const Variant f(file);
    // Without a format, SaveAs receives only the file name.
    if (!format) return book.call(L"SaveAs", {&f.v}, nullptr, error);
    const Variant n(*format);
    return book.call(L"SaveAs", {&f.v, &n.v}, nullptr, error);
  }
  bool setVisible(bool visible, ustr& error) override { return app_.put(L"Visible", Variant(visible).v, error); }
  // Failures are dropped: the interface gives this member no error channel.
  void setDisplayAlerts(bool on) override {
    ustr ignored;
    app_.put(L"DisplayAlerts", Variant(on).v, ignored);
  }
  // Any error from Quit is dropped in the same way.
  void quit() override {
    ustr ignored;
    app_.call(L"Quit", {}, nullptr, ignored);
  }
  bool sheetNames(std::vector<ustr>& names, ustr& error) override {
    Dispatch book, sheets;
    Variant count;
    // Count is read from the Worksheets collection of the active workbook, and then converted to a
    // 32-bit number.
    if (!app_.object(L"ActiveWorkbook", {}, book, error) || !book.object(L"Worksheets", {}, sheets, error) ||
        !sheets.call(L"Count", {}, &count, error))
      return false;
    int32_t n = 0;
    if (!number(count, n, error)) return false;
    names.clear();
    // Worksheets are fetched by number from 1 up to the count, and each one's Name is read. A
    // failure part-way leaves names holding only the sheets read so far.
    for (int32_t i = 1; i <= n; ++i) {
      Dispatch sheet;
      Variant name;
      ustr text;
      const Variant index(i);
      if (!book.object(L"Worksheets", {&index.v}, sheet, error) || !sheet.call(L"Name", {}, &name, error) ||
          !textOf(name, text, error))
        return false;
      names.push_back(std::move(text));
    }
    return true;
  }
  bool cellText(uview sheetName, int32_t row, int32_t col, ustr& text, ustr& error) override {
    Dispatch cell;
    Variant value;
    // The cell's Value is read and then converted to text; a value with no text form fails.
    return cellOf(sheetName, row, col, cell, error) && cell.call(L"Value", {}, &value, error) &&
           textOf(value, text, error);
  }
  bool setCell(uview sheetName, int32_t row, int32_t col, uview value, ustr& error) override {
    Dispatch cell;
    return cellOf(sheetName, row, col, cell, error) && cell.put(L"Value", Variant(value).v, error);
  }
  bool addSheet(uview name, ustr& error) override {
    Dispatch book, sheets, added;
    // Worksheets.Add returns the new sheet, which is then renamed. If the rename fails, the sheet
    // stays added under whatever name it got.
    return app_.object(L"ActiveWorkbook", {}, book, error) && book.object(L"Worksheets", {}, sheets, error) &&
           sheets.object(L"Add", {}, added, error) && added.put(L"Name", Variant(name).v, error);
  }
  bool deleteSheet(uview sheetName, ustr& error) override {
    Dispatch sheet;
    return sheetOf(sheetName, sheet, error) && sheet.call(L"Delete", {}, nullptr, error);
  }
  bool deleteLine(uview sheetName, uview which, bool row, ustr& error) override {
    Dispatch sheet, line;
    // which is passed to Rows or Columns unchanged, as text.
    const Variant w(which), shift(kShiftToLeft);
    return sheetOf(sheetName, sheet, error) && sheet.object(row ? L"Rows" : L"Columns", {&w.v}, line, error) &&
           line.call(L"Delete", {&shift.v}, nullptr, error);
  }
  bool run(uview macro, ustr& error) override {
    const Variant m(macro);
    // The macro name is the only argument passed to Application.Run.
    return app_.call(L"Run", {&m.v}, nullptr, error);
  }
  bool lastUsedCell(uview sheetName, int32_t& row, int32_t& col, ustr& error) override {
    Dispatch sheet, cells, last;
    Variant r, c;
    const Variant kind(kLastCell);
    // SpecialCells is applied to the whole sheet's Cells with kLastCell. Its Row and Column are
    // then converted into the two output numbers.
    return sheetOf(sheetName, sheet, error) && sheet.object(L"Cells", {}, cells, error) &&
           cells.object(L"SpecialCells", {&kind.v}, last, error) && last.call(L"Row", {}, &r, error) &&
           last.call(L"Column", {}, &c, error) && number(r, row, error) && number(c, col, error);
  }
  bool setRangeFormat(uview sheetName, uview range, uview format, ustr& error) override {
    Dispatch sheet, cells;
    const Variant r(range);
    return sheetOf(sheetName, sheet, error) && sheet.object(L"Range", {&r.v}, cells, error) &&
           cells.put(L"NumberFormat", Variant(format).v, error);
  }

 private:
  // The sheet is looked up in the active workbook, through a Variant holding the name as text.
  bool sheetOf(uview name, Dispatch& sheet, ustr& error) {
    Dispatch book;
    const Variant n(name);
    return app_.object(L"ActiveWorkbook", {}, book, error) && book.object(L"Worksheets", {&n.v}, sheet, error);
  }
  bool cellOf(uview sheetName, int32_t row, int32_t col, Dispatch& cell, ustr& error) {
    Dispatch sheet;
    // Cells takes the row first and the column second.
    const Variant r(row), c(col);
    return sheetOf(sheetName, sheet, error) && sheet.object(L"Cells", {&r.v, &c.v}, cell, error);
  }
  static bool textOf(const Variant& v, ustr& text, ustr& error) {
    if (platform::win32::variantText(v.v, text)) return true;
    error = u"The value has no text form";
    return false;
  }
  // VariantChangeType converts any convertible value, such as a double or numeric text, into a
  // 32-bit integer. A value that cannot be converted fails with a fixed text.
  static bool number(const Variant& v, int32_t& n, ustr& error) {
    VARIANT i;
    VariantInit(&i);
    if (FAILED(VariantChangeType(&i, const_cast<VARIANT*>(&v.v), 0, VT_I4))) {
      error = u"The value is not a number";
      return false;
    }
    n = i.lVal;
    return true;
  }

  Dispatch app_;
};

}  // namespace

std::unique_ptr<SpreadsheetApp> startSpreadsheetApp(ustr& error) {
  Dispatch app;
  // Each call creates a new instance. On failure, error holds the text from createObject.
  if (!platform::win32::createObject(L"Excel.Application", app, error)) return nullptr;
  return std::make_unique<AutomationApp>(std::move(app));
}

}  // namespace cx::data
