// Items of the target program for the control tests:
//   listview A:a1:a2|B:b1 X Y W H   a report-view list view; items separated by "|", sub-items by ":"
//   tree SPEC X Y W H               a tree view; nodes separated by "|", each preceded by one ">" per
//                                   level; a node ending in "+" is expanded, all others stay collapsed
//   toolbar N                       a toolbar with N buttons along the top of the window
//   accessible                      the window answers WM_GETOBJECT with the tree of target_accessible.cpp
//   menu SPEC                       a menu bar: menus separated by ";", each "Title|Item=ID|Item=ID",
//                                   an item "Title>" opening a submenu made of the items that follow
//                                   it up to an item "<"
// Menu commands arrive as WM_COMMAND at the top-level window and are logged there.
#include "tests/tools/target_controls.h"

#include "tests/tools/target_accessible.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> split(const std::wstring& s, wchar_t sep) {
  std::vector<std::wstring> out;
  for (size_t p = 0;;) {
    size_t q = s.find(sep, p);
    out.push_back(s.substr(p, q == std::wstring::npos ? std::wstring::npos : q - p));
    if (q == std::wstring::npos) return out;
    p = q + 1;
  }
}

void initCommon() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX ic{sizeof ic, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&ic);
  done = true;
}

HWND child(const wchar_t* cls, DWORD style, int argc, wchar_t** argv, int i, HWND top, HINSTANCE inst) {
  auto num = [&](int k) { return k < argc ? _wtoi(argv[k]) : 0; };
  return CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_VISIBLE | style, num(i + 2), num(i + 3), num(i + 4),
                         num(i + 5), top, nullptr, inst, nullptr);
}

void fillList(HWND list, const std::wstring& spec) {
  const auto rows = split(spec, L'|');
  size_t columns = 1;
  for (auto& r : rows) columns = std::max(columns, split(r, L':').size());
  for (size_t c = 0; c < columns; ++c) {
    std::wstring title = L"Column " + std::to_wstring(c);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 80;
    col.pszText = title.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, c, LPARAM(&col));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    auto cells = split(rows[r], L':');
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = int(r);
    it.pszText = cells[0].data();
    SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&it));
    for (size_t c = 1; c < cells.size(); ++c) {
      it.iSubItem = int(c);
      it.pszText = cells[c].data();
      SendMessageW(list, LVM_SETITEMTEXTW, r, LPARAM(&it));
    }
  }
}

void fillTree(HWND tree, const std::wstring& spec) {
  std::vector<HTREEITEM> parents = {TVI_ROOT};
  std::vector<HTREEITEM> expand;
  for (std::wstring node : split(spec, L'|')) {
    size_t depth = 0;
    while (depth < node.size() && node[depth] == L'>') ++depth;
    node = node.substr(depth);
    const bool open = !node.empty() && node.back() == L'+';
    if (open) node.pop_back();
    if (depth + 1 > parents.size()) depth = parents.size() - 1;
    parents.resize(depth + 1);
    TVINSERTSTRUCTW ins{};
    ins.hParent = parents.back();
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = node.data();
    HTREEITEM h = HTREEITEM(SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&ins)));
    parents.push_back(h);
    if (open) expand.push_back(h);
  }
  for (HTREEITEM h : expand) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(h));
}

HMENU buildMenu(const std::vector<std::wstring>& items, size_t& k) {
  HMENU m = CreatePopupMenu();
  while (k < items.size()) {
    const std::wstring item = items[k++];
    if (item == L"<") break;
    if (!item.empty() && item.back() == L'>') {
      HMENU sub = buildMenu(items, k);
      AppendMenuW(m, MF_POPUP | MF_STRING, UINT_PTR(sub), item.substr(0, item.size() - 1).c_str());
      continue;
    }
    const size_t eq = item.find(L'=');
    AppendMenuW(m, MF_STRING, eq == std::wstring::npos ? 0 : UINT_PTR(_wtoi(item.c_str() + eq + 1)),
                item.substr(0, eq).c_str());
  }
  return m;
}

}  // namespace

int targetControlItem(int argc, wchar_t** argv, int i, HWND top, HINSTANCE inst) {
  const std::wstring item = argv[i];
  const std::wstring text = i + 1 < argc ? argv[i + 1] : L"";
  if (!top) return 0;
  initCommon();
  if (item == L"listview") {
    fillList(child(WC_LISTVIEWW, LVS_REPORT, argc, argv, i, top, inst), text);
    return 6;
  }
  if (item == L"tree") {
    fillTree(child(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, argc, argv, i, top, inst), text);
    return 6;
  }
  if (item == L"toolbar") {
    HWND tb = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 0, 0, 0, top, nullptr,
                              inst, nullptr);
    SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    const int n = _wtoi(text.c_str());
    std::vector<std::wstring> labels;
    for (int b = 0; b < n; ++b) labels.push_back(L"Tool" + std::to_wstring(b));
    std::vector<TBBUTTON> buttons(size_t(n > 0 ? n : 0));
    for (int b = 0; b < n; ++b) {
      buttons[size_t(b)].iBitmap = I_IMAGENONE;
      buttons[size_t(b)].idCommand = 500 + b;
      buttons[size_t(b)].fsState = TBSTATE_ENABLED;
      buttons[size_t(b)].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
      buttons[size_t(b)].iString = INT_PTR(labels[size_t(b)].c_str());
    }
    SendMessageW(tb, TB_ADDBUTTONSW, buttons.size(), LPARAM(buttons.data()));
    SendMessageW(tb, TB_AUTOSIZE, 0, 0);
    return 2;
  }
  if (item == L"accessible") {
    markAccessible(top);
    return 1;
  }
  if (item == L"menu") {
    HMENU bar = CreateMenu();
    for (const std::wstring& menu : split(text, L';')) {
      auto items = split(menu, L'|');
      size_t k = 1;
      HMENU popup = buildMenu(items, k);
      AppendMenuW(bar, MF_POPUP | MF_STRING, UINT_PTR(popup), items[0].c_str());
    }
    SetMenu(top, bar);
    return 2;
  }
  return 0;
}
