/*
 * Wraps the shell folder browser and the common open and save dialogs behind one call, and
 * registers the window classes used by the other dialogs. browseFor picks by mode: 3 shows the
 * folder browser, 2 the save dialog with an overwrite prompt, and anything else the open dialog.
 * Each returns the chosen path, or empty text on cancel.
 */
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

namespace {

// The file dialogs want "a\0b\0...\0\0" where scripts write "a|b|...".
std::wstring filterText(uview f) {
  std::wstring out;
  // Example: "Text|*.txt" becomes Text\0*.txt\0\0.
  for (char16_t c : f) out += c == u'|' ? L'\0' : wchar_t(c);
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

// Starts the folder browser in the given folder.
int CALLBACK startIn(HWND w, UINT msg, LPARAM, LPARAM data) {
  // BFFM_INITIALIZED arrives once the browser is ready; the start folder's text, passed in lParam,
  // is then selected.
  if (msg == BFFM_INITIALIZED && data) SendMessageW(w, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

ustr browseFor(HWND owner, int mode, uview filter, uview folder, uview file, uview folderTitle, bool noNewFolder) {
  if (mode == 3) {
    ustr title(folderTitle), start(folder);
    BROWSEINFOW bi = {};
    bi.hwndOwner = owner;
    bi.lpszTitle = W(title);
    bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS | (noNewFolder ? BIF_NONEWFOLDERBUTTON : 0);
    bi.lpfn = startIn;
    // start has to outlive SHBrowseForFolderW, because lParam points into it.
    bi.lParam = start.empty() ? 0 : LPARAM(W(start));
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    if (!pidl) return ustr();
    wchar_t path[MAX_PATH] = {};
    SHGetPathFromIDListW(pidl, path);
    CoTaskMemFree(pidl);
    return U16(path);
  }
  std::wstring f = filterText(filter.empty() ? uview(u"All Files|*.*") : filter);
  ustr dir(folder);
  wchar_t name[MAX_PATH * 4] = {};
  // The initial name is copied and cut short so that the buffer's last unit stays zero.
  for (size_t i = 0; i < file.size() && i + 1 < std::size(name); ++i) name[i] = wchar_t(file[i]);
  OPENFILENAMEW of = {};
  of.lStructSize = sizeof(of);
  of.hwndOwner = owner;
  of.lpstrFilter = f.c_str();
  of.lpstrFile = name;
  of.nMaxFile = DWORD(std::size(name));
  of.lpstrInitialDir = dir.empty() ? nullptr : W(dir);
  of.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (mode == 2 ? OFN_OVERWRITEPROMPT : 0);
  const BOOL ok = mode == 2 ? GetSaveFileNameW(&of) : GetOpenFileNameW(&of);
  return ok ? U16(name) : ustr();
}

void registerWindowClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // An existing class is kept, so the first procedure registered under a name wins.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace cx::platform::win32
