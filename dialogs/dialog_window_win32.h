// The window of a defined dialog on Windows: every control on a real system control (common
// controls 6 through the program's manifest), placed as defined, driven by properties by name. The
// class is shared by the files that make, change and read its controls.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/dialog_window.h"

namespace cx::dialogs {

// Control ids: component i has kFirstId + i.
constexpr int kFirstId = 1000;

ustr windowText(HWND h);
// Lines of a text split at CR LF or LF; a closing line break adds no line.
std::vector<ustr> lines(uview text);
ustr joinLines(const std::vector<ustr>& l);
// A bitmap from a checked bitmap file image; nullptr for a faulty one.
HBITMAP bitmapFromBytes(const std::string& bytes);
HBITMAP bitmapFromFile(uview file);

// A control's place on its parent: left, top, width, height.
struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
};

class WinDialog : public DialogWindow {
 public:
  enum class K : uint8_t { Label, Edit, Memo, Button, Check, List, Combo, Image, Radio, Progress, Book, Page, Panel,
                           Splitter, Status, Menu, MenuItem, Grid, Html, Other };
  struct Comp {
    ustr name, cls;
    K kind = K::Other;
    HWND hwnd = nullptr;       // the control (radio group: its frame)
    HWND container = nullptr;  // where children of a page or panel go
    std::vector<HWND> radios;  // radio group buttons
    std::vector<ustr> items;   // radio group items
    int parent = -1;           // the component it sits on; -1 the window
    int book = -1;             // a page's tab book
    ustr hint, picture, bitmapData, html, filename, initialDir, filter = u"All Files|*.*";
    int tag = 0, result = 0, modalResult = 0, browse = 0;  // browse: 0 none, 1 open, 2 save, 3 folder
    int browseEdit = -1;       // keyword FILEBROWSE: the linked edit
    bool isDefault = false, transparent = false, hasColor = false, hasFontColor = false;
    COLORREF color = 0, fontColor = 0;
    LOGFONTW font{};
    HFONT hfont = nullptr;
    HBRUSH brush = nullptr;
    HBITMAP bitmap = nullptr;
    HMENU menu = nullptr;      // main menu: the bar; menu item: its drop-down (when it has items)
    UINT menuId = 0;
    int menuParent = -1;
  };
  WinDialog(bool keyword, uview programPath);
  ~WinDialog() override;

  bool ok() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }
  std::vector<Comp>& comps() { return comps_; }

  uint64_t handle() override { return uint64_t(reinterpret_cast<uintptr_t>(hwnd_)); }
  std::vector<ComponentInfo> components() override;
  ustr action() override { return action_; }
  void setAction(uview value) override;
  bool visible() override { return IsWindowVisible(hwnd_) != 0; }

  void show() override;
  int showModal(const std::function<bool()>& cancel) override;
  void close(bool withoutHandler) override;

  // ---- Building -------------------------------------------------------------------------------

  void setName(uview n) { name_ = ustr(n); }

  // Adds a component of a platform class on parent (-1: the window), made in its place at once (every
  // move afterwards is one more round trip to the window system). Returns its index.
  int add(uview name, uview cls, int parent, const Bounds& at = {});

  // A menu item under a main menu or another item (parent index).
  void placeMenuItem(int index, int parent, uview caption);
  HMENU menuOf(int index) { return index >= 0 ? comps_[size_t(index)].menu : GetMenu(hwnd_); }

  void setBounds(int index, int l, int t, int w, int h);

  // ---- Properties -----------------------------------------------------------------------------

  bool getProperty(int index, uview prop, ustr& v) override;
  bool setProperty(int index, uview prop, uview v) override;

  // ---- Keyword-notation links --------------------------------------------------------------

  Comp& comp(int i) { return comps_[size_t(i)]; }
  void setResult(int index, int result) { comps_[size_t(index)].result = result; }
  void setPictureData(int index, const std::string& bytes);
  void keywordMenu(const KwMenu& m);

 private:
  static const char16_t* boolText(bool b) { return b ? u"True" : u"False"; }
  static bool isCx(const Comp& c) { return c.cls.size() > 3 && (c.cls[0] == u't' || c.cls[0] == u'T') && c.cls[1] == u'C' && c.cls[2] == u'X'; }
  static ustr crlf(uview v) { return joinLines(lines(v)); }
  // false: the text was there already.
  static bool setText(HWND h, uview v);
  static int pointSize(const LOGFONTW& f) { return f.lfHeight < 0 ? MulDiv(-f.lfHeight, 72, 96) : f.lfHeight; }
  static ustr styleText(const LOGFONTW& f);
  static K kindOf(uview cls);
  HWND parentWindow(int parent);
  RECT rectOf(const Comp& c);
  void applyFont(Comp& c);

  // A label sizes itself to its caption.
  void fitLabel(Comp& c);
  void fitScrollWidth(Comp& c);
  HDC measureDc();
  static std::vector<ustr> itemsOf(HWND h, UINT count, UINT len, UINT get);
  void setListItems(Comp& c, uview text);
  void setComboItems(Comp& c, uview text);
  static std::vector<ustr> listItems(const Comp& c) { return itemsOf(c.hwnd, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT); }
  static std::vector<ustr> comboItems(const Comp& c) { return itemsOf(c.hwnd, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT); }

  // Multiple selection is a creation style: the list is made again with the same items and place.
  void setMultiSelect(int index, bool multi);
  int radioIndex(const Comp& c);
  void setRadioIndex(Comp& c, int n);
  void rebuildRadios(int index);
  void layoutRadios(Comp& c);

  // ---- Tab books ------------------------------------------------------------------------------

  std::vector<int> pagesOf(int book);
  int pageIndex(int page);
  void attachPage(int page, int book);
  ustr pageCaption(int page);
  void setPageCaption(int page, uview caption);
  void layoutPages(int book);

 public:
  void selectPage(int book, int n);
  void showActivePage(int book);
  void fillBook(int index);
  void setDefault(Comp& c, bool on);

 private:
  int step(const Comp& c);
  void setGlyph(Comp& c, HBITMAP b);
  void setImage(Comp& c, HBITMAP b);
  void setPicture(Comp& c, uview file);
  void tooltip(Comp& c);
  ustr menuCaption(const Comp& c);
  void setMenuCaption(Comp& c, uview v);
  void setMenuBitmap(Comp& c, HBITMAP b);

  // Comma text: items separated by commas; an item with a comma, blank or quote is quoted.
  static std::vector<ustr> commaSplit(uview line);
  void loadCsv(Comp& c, uview text);
  ustr gridCsv(const Comp& c);
  bool loadText(Comp& c, uview file);
  bool saveText(Comp& c, uview file);

 public:
  void runBrowse(Comp& c);

  // ---- Window properties ------------------------------------------------------------------

  bool getWindowProperty(uview prop, ustr& v);
  bool setWindowProperty(uview prop, uview v);
  void borderStyle(uview v);

 public:
  void centre(bool x, bool y);

  // ---- Messages -------------------------------------------------------------------------------

  LRESULT proc(UINT msg, WPARAM wp, LPARAM lp);

 private:
  Comp* byHwnd(HWND h);
  void changed(const Comp& c);
  void changedAndRaise(const Comp& c, uview event);
  void raiseEvent(uview object, uview event, const std::vector<ustr>& values);
  void command(int id, int code, HWND from);
  static void registerClasses();
  static LRESULT CALLBACK memoKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR);
  bool keyword_;
  HWND hwnd_ = nullptr;
  HWND tips_ = nullptr;
  ustr name_;
  ustr action_;
  int tag_ = 0;
  int modalResult_ = 0;
  bool modal_ = false;
  bool hasColor_ = false;
  bool iconLoaded_ = false;
  COLORREF color_ = 0;
  HBRUSH windowBrush_ = nullptr;
  LOGFONTW windowFont_{};
  HFONT windowHFont_ = nullptr;
  HDC measureDc_ = nullptr;  // text is measured here, not on a window's device context
  std::vector<Comp> comps_;
  std::vector<int> fillBooks_;
  std::map<HWND, int> steps_;
  std::map<UINT, int> menuResults_;
  UINT nextMenuId_ = 30000;
};

}  // namespace cx::dialogs
