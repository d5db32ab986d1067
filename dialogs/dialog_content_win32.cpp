// Content a control loads and saves: grid rows as comma text, memo lines as files.
#include "dialogs/dialog_window_win32.h"

#include "platform/platform.h"
#include "platform/win32/win32_util.h"

namespace cx::dialogs {

using platform::win32::W;
using platform::win32::U16;

// Comma text: items separated by commas; an item with a comma, blank or quote is quoted.
std::vector<ustr> WinDialog::commaSplit(uview line) {
  // Quoted items may hold commas, and a doubled quote inside them stands for one quote. Anything
  // after a closing quote up to the next comma is dropped. For a,"b,""c""", the result is "a",
  // then b,"c", then an empty item, since a trailing comma adds an empty last item. An empty line
  // gives one empty item.
  std::vector<ustr> out;
  size_t i = 0;
  while (i <= line.size()) {
    ustr cell;
    if (i < line.size() && line[i] == u'"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == u'"') {
          if (i + 1 < line.size() && line[i + 1] == u'"') {
            cell += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += line[i++];
      }
      while (i < line.size() && line[i] != u',') ++i;
    } else {
      while (i < line.size() && line[i] != u',') cell += line[i++];
    }
    out.push_back(cell);
    if (i >= line.size()) break;
    ++i;
  }
  return out;
}

void WinDialog::loadCsv(Comp& c, uview text) {
  ListView_DeleteAllItems(c.hwnd);
  // Column 0 is deleted until deletion fails, which removes every column.
  while (ListView_DeleteColumn(c.hwnd, 0)) {
  }
  auto rows = lines(text);
  size_t cols = 0;
  std::vector<std::vector<ustr>> cells;
  for (ustr& r : rows) {
    cells.push_back(commaSplit(r));
    // The grid gets as many columns as the longest row has items; shorter rows leave their last
    // cells empty.
    cols = cells.back().size() > cols ? cells.back().size() : cols;
  }
  for (size_t j = 0; j < cols; ++j) {
    LVCOLUMNW col = {};
    col.mask = LVCF_WIDTH;
    col.cx = 64;
    ListView_InsertColumn(c.hwnd, int(j), &col);
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    it.iItem = int(i);
    // The first cell of a row is the item itself. The other cells are set as subitems.
    it.pszText = const_cast<wchar_t*>(cells[i].empty() ? L"" : W(cells[i][0]));
    ListView_InsertItem(c.hwnd, &it);
    for (size_t j = 1; j < cells[i].size(); ++j) ListView_SetItemText(c.hwnd, int(i), int(j), const_cast<wchar_t*>(W(cells[i][j])));
  }
}

ustr WinDialog::gridCsv(const Comp& c) {
  const int rows = ListView_GetItemCount(c.hwnd);
  HWND header = ListView_GetHeader(c.hwnd);
  const int cols = header ? Header_GetItemCount(header) : 0;
  std::vector<ustr> out;
  for (int i = 0; i < rows; ++i) {
    ustr line;
    for (int j = 0; j < cols; ++j) {
      wchar_t buf[1024] = {};
      // Each cell is read with at most 1023 characters.
      ListView_GetItemText(c.hwnd, i, j, buf, 1023);
      ustr cell = U16(buf);
      // Cells are quoted by the same rule commaSplit reads (comma, blank or quote), with inner
      // quotes doubled, so the text loads back into the same cells.
      bool quote = cell.empty() ? false : cell.find_first_of(u", \"") != ustr::npos;
      if (quote) cell = u"\"" + replaceAll(cell, u"\"", u"\"\"") + u"\"";
      line += (j ? u"," : u"") + cell;
    }
    out.push_back(line);
  }
  return joinLines(out);
}

bool WinDialog::loadText(Comp& c, uview file) {
  ustr f(file);
  HANDLE h = CreateFileW(W(f), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof(buf), &got, nullptr) && got) bytes.append(buf, got);
  CloseHandle(h);
  // A UTF-8 byte order mark selects UTF-8 and is stripped. Without one, the bytes are read in the
  // ANSI code page.
  setText(c.hwnd, crlf(bytes.starts_with("\xEF\xBB\xBF") ? fromUtf8(bytes.substr(3)) : platform::fromAnsi(bytes)));
  return true;
}

bool WinDialog::saveText(Comp& c, uview file) {
  ustr f(file);
  // The text is saved in the ANSI code page without a byte order mark, and CREATE_ALWAYS replaces
  // any existing file.
  std::string bytes = platform::toAnsi(windowText(c.hwnd));
  HANDLE h = CreateFileW(W(f), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
  CloseHandle(h);
  return true;
}

}  // namespace cx::dialogs
