// A stand-in for the spreadsheet application's automation object, registered only inside the tests'
// Wine prefix: it answers the members the XL commands call (late-bound, by name) on workbooks kept in
// memory, writes saved workbooks as plain text ("sheet:NAME" lines, then "ROW,COL=VALUE" lines) and logs
// what it is asked to do to the file named by CX_FAKE_SHEET_LOG.
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// {9E3A51C4-0B7D-4E62-A1F8-3C5D7E9B2A40}
const CLSID kClsid = {0x9e3a51c4, 0x0b7d, 0x4e62, {0xa1, 0xf8, 0x3c, 0x5d, 0x7e, 0x9b, 0x2a, 0x40}};

// Holds every member name seen by GetIDsOfNames in one table shared by all objects, so a name gets
// the same DISPID whichever object is asked; the function-local static is built on first use.
std::vector<std::wstring>& names() {
  static std::vector<std::wstring> n;
  return n;
}
// Matching ignores letter case and keeps the first spelling, and new names are only appended, so
// an id never changes once handed out. Example: "Cells" first gets 1, a later "cells" also gets 1,
// then "Value" gets 2.
DISPID idOf(const wchar_t* name) {
  auto& n = names();
  for (size_t i = 0; i < n.size(); ++i)
    if (_wcsicmp(n[i].c_str(), name) == 0) return DISPID(i + 1);
  n.push_back(name);
  return DISPID(n.size());
}
// Ids never handed out, such as 0 or the negative special DISPIDs, give an empty name that matches
// no member, so Invoke answers them with DISP_E_MEMBERNOTFOUND.
std::wstring nameOf(DISPID id) {
  auto& n = names();
  return id >= 1 && size_t(id) <= n.size() ? n[size_t(id) - 1] : std::wstring();
}

// Converts exactly w.size() characters with no terminator, so an empty string yields an empty
// result and the returned string carries no trailing NUL.
std::string utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string u(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), u.data(), n, nullptr, nullptr);
  return u;
}
std::wstring wide(const std::string& u) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, u.c_str(), int(u.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, u.c_str(), int(u.size()), w.data(), n);
  return w;
}

// Opens, appends one UTF-8 line and closes on every call, so the log is complete after each entry;
// when CX_FAKE_SHEET_LOG is unset nothing is written.
void log(const std::wstring& line) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"CX_FAKE_SHEET_LOG", path, MAX_PATH)) return;
  FILE* f = _wfopen(path, L"ab");
  if (!f) return;
  fprintf(f, "%s\n", utf8(line).c_str());
  fclose(f);
}

// Cells are keyed by (row, column), so the map's order is row by row, then column by column, which
// is the order SaveAs writes them in; formats are keyed by the range text and are only recorded
// and logged.
struct SheetData {
  std::wstring name;
  std::map<std::pair<long, long>, std::wstring> cells;
  std::map<std::wstring, std::wstring> formats;
};
// Every book, sheets and sheet object made for a workbook holds the same BookData, so a change
// made through one is seen through all.
struct BookData {
  std::vector<std::shared_ptr<SheetData>> sheets;
};

// Thrown by the helpers and members; Invoke turns it into DISP_E_EXCEPTION with this text as the
// description.
struct Failure {
  std::wstring text;
};

// Accepts any VARIANT that converts to a string (a VT_I4 of 42 gives "42") and throws "Type
// mismatch" otherwise.
std::wstring text(const VARIANT* v) {
  VARIANT s;
  VariantInit(&s);
  if (FAILED(VariantChangeType(&s, const_cast<VARIANT*>(v), 0, VT_BSTR))) throw Failure{L"Type mismatch"};
  std::wstring out(s.bstrVal, SysStringLen(s.bstrVal));
  VariantClear(&s);
  return out;
}
// The VT_I4 copy owns nothing, so it needs no VariantClear; a string such as "3" converts to 3.
long number(const VARIANT* v) {
  VARIANT s;
  VariantInit(&s);
  if (FAILED(VariantChangeType(&s, const_cast<VARIANT*>(v), 0, VT_I4))) throw Failure{L"Type mismatch"};
  return s.lVal;
}
// A null result means the caller wants no value; otherwise the new BSTR belongs to the caller.
void setText(VARIANT* r, const std::wstring& t) {
  if (!r) return;
  r->vt = VT_BSTR;
  r->bstrVal = SysAllocStringLen(t.data(), UINT(t.size()));
}
void setLong(VARIANT* r, long n) {
  if (!r) return;
  r->vt = VT_I4;
  r->lVal = n;
}

// The pointers point into the caller's DISPPARAMS and are valid only while Invoke runs.
struct Call {
  std::wstring member;
  WORD flags;
  std::vector<const VARIANT*> args;             // positional, natural order
  std::map<std::wstring, const VARIANT*> named;  // by lower-case name
  const VARIANT* value = nullptr;               // the assigned value of a property put
  // Put and putref are treated alike as an assignment of value.
  bool put() const { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
  bool is(const wchar_t* name) const { return _wcsicmp(member.c_str(), name) == 0; }
};

// Base of every automation object: reference counted from 1 (the creator's reference), without
// type information, and with each call routed by name to member().
class Object : public IDispatch {
 public:
  virtual ~Object() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Every name is given an id, so an unknown member fails only when invoked.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* n, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; i < count; ++i) ids[i] = idOf(n[i]);
    return S_OK;
  }
  // DISPPARAMS lists named arguments first and positional ones last to first; inserting each
  // positional argument at the front restores call order. Example: Cells(2, 3) arrives as rgvarg
  // [3, 2] and ends as args [2, 3].
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                                   EXCEPINFO* info, UINT*) override {
    Call c{nameOf(id), flags, {}, {}};
    for (UINT i = 0; i < p->cArgs; ++i) {
      const VARIANT* v = &p->rgvarg[i];
      // A by-reference VARIANT is unwrapped one level so the helpers see the value itself.
      if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
      if (i < p->cNamedArgs) {
        // The named argument DISPID_PROPERTYPUT carries the value of a property assignment.
        if (p->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) {
          c.value = v;
        } else {
          std::wstring n = nameOf(p->rgdispidNamedArgs[i]);
          // Lower-cased so members look named arguments up as "filename" or "password" whatever
          // case the caller used.
          std::transform(n.begin(), n.end(), n.begin(), ::towlower);
          c.named[n] = v;
        }
      } else {
        c.args.insert(c.args.begin(), v);
      }
    }
    // Initialised before dispatch so a member that sets nothing returns VT_EMPTY.
    if (result) VariantInit(result);
    try {
      if (member(c, result)) return S_OK;
      return DISP_E_MEMBERNOTFOUND;
    } catch (const Failure& f) {
      if (info) {
        *info = EXCEPINFO{};
        info->scode = E_FAIL;
        info->bstrDescription = SysAllocString(f.text.c_str());
      }
      return DISP_E_EXCEPTION;
    }
  }

 protected:
  // Answers a member; false when the object has none of that name.
  virtual bool member(const Call& c, VARIANT* result) = 0;
  // With a result, the object's initial reference is passed to the caller as a VT_DISPATCH.
  static void give(VARIANT* r, Object* o) {
    if (!r) {
      o->AddRef();
      o->Release();
      return;
    }
    r->vt = VT_DISPATCH;
    r->pdispVal = o;
  }

 private:
  ULONG refs_ = 1;
};

// Shared by the application and every Workbooks object, so a book added or opened there becomes
// the one ActiveWorkbook returns.
struct AppState {
  std::shared_ptr<BookData> active;
  bool visible = false;
};

// A string picks the sheet whose name matches exactly, letter case included; anything else is read
// as a 1-based index (2 among three sheets gives the second); no match or an index out of range
// throws "Subscript out of range".
std::shared_ptr<SheetData> findSheet(BookData& book, const VARIANT* which) {
  if (which->vt == VT_BSTR) {
    const std::wstring n = text(which);
    for (auto& s : book.sheets)
      if (s->name == n) return s;
  } else {
    const long i = number(which);
    if (i >= 1 && size_t(i) <= book.sheets.size()) return book.sheets[size_t(i) - 1];
  }
  throw Failure{L"Subscript out of range"};
}

// Holds the sheet by shared_ptr, so it stays usable after the sheet is removed from its book.
class CellObj : public Object {
 public:
  CellObj(std::shared_ptr<SheetData> s, long r, long c) : s_(std::move(s)), r_(r), c_(c) {}
  bool member(const Call& c, VARIANT* result) override {
    if (!c.is(L"Value")) return false;
    if (c.put()) {
      // Whatever type is assigned is stored as text: assigning 5 stores "5", which reads back as
      // the number 5.0.
      s_->cells[{r_, c_}] = text(c.value);
      return true;
    }
    auto it = s_->cells.find({r_, c_});
    // A cell never set reads as VT_EMPTY.
    if (it == s_->cells.end() || !result) return true;
    // Numbers come back as numbers, the way the application hands them out.
    wchar_t* end = nullptr;
    const double d = wcstod(it->second.c_str(), &end);
    // Only text parsed to its end is a number: "12.5" gives 12.5, "12a" stays text; an empty
    // string is excluded because wcstod would also end at its terminator.
    if (!it->second.empty() && end && !*end) {
      result->vt = VT_R8;
      result->dblVal = d;
    } else {
      setText(result, it->second);
    }
    return true;
  }

 private:
  std::shared_ptr<SheetData> s_;
  long r_, c_;
};

class LastCellObj : public Object {
 public:
  LastCellObj(long r, long c) : r_(r), c_(c) {}
  // Reports the fixed row and column it was made with.
  bool member(const Call& c, VARIANT* result) override {
    if (c.is(L"Row")) return setLong(result, r_), true;
    if (c.is(L"Column")) return setLong(result, c_), true;
    return false;
  }

 private:
  long r_, c_;
};

class RangeObj : public Object {
 public:
  RangeObj(std::shared_ptr<SheetData> s, std::wstring what, int kind) : s_(std::move(s)), what_(std::move(what)), kind_(kind) {}
  bool member(const Call& c, VARIANT* result) override {
    // Only the whole-sheet Cells object answers SpecialCells, and only with 11 as first argument;
    // it reports the largest row and largest column over all set cells separately, never below 1.
    // Example: cells (2,5) and (7,1) give Row 7 and Column 5; an empty sheet gives 1 and 1.
    if (kind_ == 0 && c.is(L"SpecialCells")) {
      if (c.args.empty() || number(c.args[0]) != 11) throw Failure{L"No cells were found."};
      long r = 1, col = 1;
      for (auto& [rc, v] : s_->cells) r = std::max(r, rc.first), col = std::max(col, rc.second);
      give(result, new LastCellObj(r, col));
      return true;
    }
    // The format is only recorded and logged; cell values are untouched.
    if (kind_ == 1 && c.is(L"NumberFormat") && c.put()) {
      s_->formats[what_] = text(c.value);
      log(L"format " + s_->name + L"!" + what_ + L"=" + s_->formats[what_]);
      return true;
    }
    // _wtol reads the leading digits of the row or column text, so "3" and "3:3" both give 3.
    // Cells in that line are dropped and later ones move back by one: deleting row 2 keeps (1,1),
    // drops (2,4) and moves (5,1) to (4,1). The shift argument is only logged.
    if ((kind_ == 2 || kind_ == 3) && c.is(L"Delete")) {
      const long n = _wtol(what_.c_str());
      if (n < 1) throw Failure{L"Delete method of Range class failed"};
      std::map<std::pair<long, long>, std::wstring> moved;
      for (auto& [rc, v] : s_->cells) {
        long at = kind_ == 2 ? rc.first : rc.second;
        if (at == n) continue;
        if (at > n) --at;
        moved[kind_ == 2 ? std::make_pair(at, rc.second) : std::make_pair(rc.first, at)] = v;
      }
      // The new map is built separately because moving cells changes the keys being iterated.
      s_->cells = std::move(moved);
      log(std::wstring(kind_ == 2 ? L"delete row " : L"delete column ") + what_ + L" shift " +
          (c.args.empty() ? L"none" : std::to_wstring(number(c.args[0]))));
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<SheetData> s_;
  std::wstring what_;
  int kind_;  // 0 all cells, 1 a range, 2 rows, 3 columns
};

class SheetObj : public Object {
 public:
  SheetObj(std::shared_ptr<BookData> b, std::shared_ptr<SheetData> s) : b_(std::move(b)), s_(std::move(s)) {}
  bool member(const Call& c, VARIANT* result) override {
    if (c.is(L"Name")) {
      if (c.put()) s_->name = text(c.value);
      else setText(result, s_->name);
      return true;
    }
    if (c.is(L"Cells")) {
      if (c.args.empty()) return give(result, new RangeObj(s_, L"", 0)), true;
      if (c.args.size() != 2) throw Failure{L"Wrong number of arguments"};
      const long r = number(c.args[0]), col = number(c.args[1]);
      if (r < 1 || col < 1) throw Failure{L"Application-defined or object-defined error"};
      give(result, new CellObj(s_, r, col));
      return true;
    }
    if (c.is(L"Range") || c.is(L"Rows") || c.is(L"Columns")) {
      if (c.args.size() != 1) throw Failure{L"Wrong number of arguments"};
      const int kind = c.is(L"Range") ? 1 : c.is(L"Rows") ? 2 : 3;
      give(result, new RangeObj(s_, text(c.args[0]), kind));
      return true;
    }
    if (c.is(L"Delete")) {
      // The last sheet of a book cannot be deleted.
      if (b_->sheets.size() == 1) throw Failure{L"A workbook must contain at least one visible worksheet."};
      // Removed by pointer identity; s_ keeps the sheet alive, so its name can still be logged.
      std::erase(b_->sheets, s_);
      log(L"delete sheet " + s_->name);
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<BookData> b_;
  std::shared_ptr<SheetData> s_;
};

class SheetsObj : public Object {
 public:
  explicit SheetsObj(std::shared_ptr<BookData> b) : b_(std::move(b)) {}
  bool member(const Call& c, VARIANT* result) override {
    if (c.is(L"Count")) return setLong(result, long(b_->sheets.size())), true;
    if (c.is(L"Add")) {
      auto s = std::make_shared<SheetData>();
      // The name comes from the count: with two sheets the new one is "Sheet3".
      s->name = L"Sheet" + std::to_wstring(b_->sheets.size() + 1);
      // The new sheet becomes index 1 and every other sheet's index grows by one.
      b_->sheets.insert(b_->sheets.begin(), s);  // a new sheet goes before the active one
      give(result, new SheetObj(b_, s));
      return true;
    }
    if (c.is(L"Item")) {
      if (c.args.size() != 1) throw Failure{L"Wrong number of arguments"};
      give(result, new SheetObj(b_, findSheet(*b_, c.args[0])));
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<BookData> b_;
};

class BookObj : public Object {
 public:
  explicit BookObj(std::shared_ptr<BookData> b) : b_(std::move(b)) {}
  bool member(const Call& c, VARIANT* result) override {
    if (c.is(L"Worksheets")) {
      // Worksheets(x) answers like Worksheets.Item(x).
      if (c.args.empty()) return give(result, new SheetsObj(b_)), true;
      give(result, new SheetObj(b_, findSheet(*b_, c.args[0])));
      return true;
    }
    // Writes the sheets in book order, each with its cells; formats and any password line are not
    // written, and a second argument is only logged.
    if (c.is(L"SaveAs")) {
      if (c.args.empty()) throw Failure{L"Wrong number of arguments"};
      const std::wstring file = text(c.args[0]);
      FILE* f = _wfopen(file.c_str(), L"wb");
      if (!f) throw Failure{L"Cannot access '" + file + L"'."};
      for (auto& s : b_->sheets) {
        fprintf(f, "sheet:%s\n", utf8(s->name).c_str());
        for (auto& [rc, v] : s->cells) fprintf(f, "%ld,%ld=%s\n", rc.first, rc.second, utf8(v).c_str());
      }
      fclose(f);
      log(L"saved " + file + (c.args.size() > 1 ? L" format " + std::to_wstring(number(c.args[1])) : L""));
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<BookData> b_;
};

// A new workbook has one empty sheet named Sheet1.
std::shared_ptr<BookData> newBook() {
  auto b = std::make_shared<BookData>();
  b->sheets.push_back(std::make_shared<SheetData>(SheetData{L"Sheet1", {}, {}}));
  return b;
}

class BooksObj : public Object {
 public:
  explicit BooksObj(std::shared_ptr<AppState> a) : a_(std::move(a)) {}
  bool member(const Call& c, VARIANT* result) override {
    // Add replaces the active workbook.
    if (c.is(L"Add")) {
      a_->active = newBook();
      give(result, new BookObj(a_->active));
      return true;
    }
    if (c.is(L"Open")) {
      // Only the named FileName and Password arguments are read; positional arguments are ignored.
      auto f = c.named.find(L"filename");
      if (f == c.named.end()) throw Failure{L"Open needs FileName"};
      const std::wstring file = text(f->second);
      auto p = c.named.find(L"password");
      const std::wstring password = p == c.named.end() ? L"" : text(p->second);
      FILE* in = _wfopen(file.c_str(), L"rb");  // the fake's own text form (see SaveAs)
      if (!in) throw Failure{L"'" + file + L"' could not be found."};
      std::string bytes;
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
      fclose(in);
      auto b = std::make_shared<BookData>();
      std::wstring all = wide(bytes), line;
      // Lines are split on '\n' only, so a '\r' before it stays part of the line.
      for (size_t pos = 0; pos < all.size();) {
        size_t end = all.find(L'\n', pos);
        if (end == std::wstring::npos) end = all.size();
        line = all.substr(pos, end - pos);
        pos = end + 1;
        // A password line must match the Password argument, which is empty when not given; cell
        // lines before the first sheet line are skipped.
        if (line.rfind(L"password:", 0) == 0) {
          if (line.substr(9) != password) throw Failure{L"The password you supplied is not correct."};
        } else if (line.rfind(L"sheet:", 0) == 0) {
          b->sheets.push_back(std::make_shared<SheetData>(SheetData{line.substr(6), {}, {}}));
        } else if (!b->sheets.empty()) {
          long r = 0, col = 0;
          int used = 0;
          // %n records the characters read through '=', so the value is the whole rest of the
          // line: "3,2=a=b" gives row 3, column 2, used 4 and value "a=b".
          if (swscanf(line.c_str(), L"%ld,%ld=%n", &r, &col, &used) >= 2 && used > 0)
            b->sheets.back()->cells[{r, col}] = line.substr(size_t(used));
        }
      }
      // Any failure throws before the active workbook is replaced.
      if (b->sheets.empty()) throw Failure{L"The file format is not valid."};
      a_->active = b;
      log(L"opened " + file);
      give(result, new BookObj(b));
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<AppState> a_;
};

// Each instance starts with fresh state and logs its start and release, so the log shows its
// lifetime.
class AppObj : public Object {
 public:
  AppObj() : a_(std::make_shared<AppState>()) { log(L"started"); }
  ~AppObj() override { log(L"released"); }
  bool member(const Call& c, VARIANT* result) override {
    if (c.is(L"Workbooks")) return give(result, new BooksObj(a_)), true;
    if (c.is(L"ActiveWorkbook")) {
      if (!a_->active) throw Failure{L"There is no active workbook."};
      give(result, new BookObj(a_->active));
      return true;
    }
    if (c.is(L"Visible")) {
      if (c.put()) {
        // Any nonzero number makes the application visible.
        a_->visible = number(c.value) != 0;
        log(std::wstring(L"visible ") + (a_->visible ? L"1" : L"0"));
      } else if (result) {
        result->vt = VT_BOOL;
        result->boolVal = a_->visible ? VARIANT_TRUE : VARIANT_FALSE;
      }
      return true;
    }
    // Assignments to DisplayAlerts are accepted and ignored; reading it reports the member as not
    // found.
    if (c.is(L"DisplayAlerts")) return c.put();
    if (c.is(L"Quit")) return log(L"quit"), true;
    if (c.is(L"Run")) {
      if (c.args.empty()) throw Failure{L"Wrong number of arguments"};
      const std::wstring macro = text(c.args[0]);
      // Only the macro name "Missing" fails; every other name is just logged.
      if (macro == L"Missing") throw Failure{L"Cannot run the macro 'Missing'."};
      log(L"run " + macro);
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<AppState> a_;
};

// A single static factory, so AddRef and Release count nothing.
class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    AppObj* app = new AppObj();
    // The new object's own reference is released after QueryInterface adds the caller's, so on
    // success the caller holds the only reference and on failure the object is deleted.
    const HRESULT hr = app->QueryInterface(iid, out);
    app->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  // Only this class id is served, by the one static factory.
  if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}

// S_FALSE keeps the DLL loaded, and with it the factory and the shared name table.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
