// The screen text capture library loaded by the text capture commands (built as GetWord.dll). It
// reads what the system can tell about the text on the screen: the texts of visible windows and
// controls with their rectangles, and for a point without a window text, the accessible name of the
// element there. Text a program paints without a window or an accessible name is not seen.
// Exports (standard calling convention; texts are BSTRs released with FreeString / FreePairs):
//   BOOL GetString(int x, int y, BSTR* text, int* position)
//   BOOL GetRectString(int reserved, int left, int top, int right, int bottom, BSTR* text)
//   void FreeString(BSTR* text)
//   int  GetRectStringPairs(int, int, int, int width, int height, void** pairs, BSTR* text)
//   BOOL GetPairItem(int last, void* pairs, BSTR text, int index, BSTR* piece, int* number,
//                    int* left, int* top, int* right, int* bottom)
//   void FreePairs(void* pairs, BSTR text)
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#define CAPTURE_EXPORT extern "C" __declspec(dllexport)

namespace {

struct Piece {
  std::wstring text;
  RECT r;
};

std::wstring windowText(HWND h) {
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 500, &len) || len == 0) return {};
  std::wstring buf(size_t(len) + 1, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, WPARAM(len + 1), LPARAM(buf.data()), SMTO_ABORTIFHUNG, 500, &got)) return {};
  buf.resize(std::min<size_t>(size_t(got), size_t(len)));
  return buf;
}

struct Collect {
  RECT area;
  std::vector<Piece>* out;
};

void consider(HWND h, Collect& c) {
  if (!IsWindowVisible(h)) return;
  RECT r, overlap;
  if (!GetWindowRect(h, &r) || !IntersectRect(&overlap, &r, &c.area)) return;
  std::wstring t = windowText(h);
  if (!t.empty()) c.out->push_back({std::move(t), r});
}

BOOL CALLBACK onChild(HWND h, LPARAM p) {
  consider(h, *reinterpret_cast<Collect*>(p));
  return TRUE;
}

BOOL CALLBACK onTop(HWND h, LPARAM p) {
  if (!IsWindowVisible(h)) return TRUE;
  consider(h, *reinterpret_cast<Collect*>(p));
  EnumChildWindows(h, onChild, p);
  return TRUE;
}

// The texts of the visible windows and controls that reach into the area, top to bottom, then left
// to right.
std::vector<Piece> piecesIn(const RECT& area) {
  std::vector<Piece> out;
  Collect c{area, &out};
  EnumWindows(onTop, LPARAM(&c));
  std::stable_sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) {
    return a.r.top != b.r.top ? a.r.top < b.r.top : a.r.left < b.r.left;
  });
  return out;
}

std::wstring joined(const std::vector<Piece>& pieces) {
  std::wstring s;
  for (const Piece& p : pieces) {
    if (!s.empty()) s += L"\r\n";
    s += p.text;
  }
  return s;
}

BSTR bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

// The accessible name of the element at a point, for windows that draw their items themselves.
std::wstring accessibleNameAt(POINT pt) {
  static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  IAccessible* acc = nullptr;
  VARIANT child;
  VariantInit(&child);
  if (FAILED(AccessibleObjectFromPoint(pt, &acc, &child)) || !acc) return {};
  BSTR name = nullptr;
  std::wstring out;
  if (SUCCEEDED(acc->get_accName(child, &name)) && name) out.assign(name, SysStringLen(name));
  SysFreeString(name);
  VariantClear(&child);
  acc->Release();
  return out;
}

}  // namespace

CAPTURE_EXPORT BOOL WINAPI GetString(int x, int y, BSTR* text, int* position) {
  if (!text || !position) return FALSE;
  *text = nullptr;
  *position = 0;
  const POINT pt{x, y};
  std::wstring t;
  if (HWND h = WindowFromPoint(pt)) t = windowText(h);
  if (t.empty()) t = accessibleNameAt(pt);
  if (t.empty()) return FALSE;
  *text = bstr(t);
  return TRUE;
}

CAPTURE_EXPORT BOOL WINAPI GetRectString(int, int left, int top, int right, int bottom, BSTR* text) {
  if (!text) return FALSE;
  *text = nullptr;
  const auto pieces = piecesIn(RECT{left, top, right, bottom});
  if (pieces.empty()) return FALSE;
  *text = bstr(joined(pieces));
  return TRUE;
}

CAPTURE_EXPORT void WINAPI FreeString(BSTR* text) {
  if (!text) return;
  SysFreeString(*text);
  *text = nullptr;
}

CAPTURE_EXPORT int WINAPI GetRectStringPairs(int, int, int, int width, int height, void** pairs, BSTR* text) {
  if (!pairs || !text) return -1;
  auto* list = new std::vector<Piece>(piecesIn(RECT{0, 0, width, height}));
  *pairs = list;
  *text = bstr(joined(*list));
  return int(list->size()) - 1;
}

CAPTURE_EXPORT BOOL WINAPI GetPairItem(int last, void* pairs, BSTR, int index, BSTR* piece, int* number, int* left,
                                       int* top, int* right, int* bottom) {
  auto* list = static_cast<std::vector<Piece>*>(pairs);
  if (!list || index < 0 || size_t(index) >= list->size() || index > last || !piece) return FALSE;
  const Piece& p = (*list)[size_t(index)];
  *piece = bstr(p.text);
  if (number) *number = index;
  if (left) *left = p.r.left;
  if (top) *top = p.r.top;
  if (right) *right = p.r.right;
  if (bottom) *bottom = p.r.bottom;
  return TRUE;
}

CAPTURE_EXPORT void WINAPI FreePairs(void* pairs, BSTR text) {
  delete static_cast<std::vector<Piece>*>(pairs);
  SysFreeString(text);
}
