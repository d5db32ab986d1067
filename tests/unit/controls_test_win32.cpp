// SelectMenu's walk on a window of this process (Wine cannot read the menus of other processes; the
// code path for them is the same).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls.h"

namespace cx::test {
namespace {

std::vector<int> gCommands;

LRESULT CALLBACK recordCommands(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) gCommands.push_back(LOWORD(w));
  return DefWindowProcW(h, m, w, l);
}

TEST(ControlsWin32, MenuPositionsPostTheItemsCommand) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = recordCommands;
  wc.hInstance = inst;
  wc.lpszClassName = L"CorvexMenuTest";
  RegisterClassW(&wc);
  HMENU recent = CreatePopupMenu();
  AppendMenuW(recent, MF_STRING, 111, L"One");
  AppendMenuW(recent, MF_STRING, 112, L"Two");
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 101, L"Open");
  AppendMenuW(file, MF_POPUP, UINT_PTR(recent), L"Recent");
  AppendMenuW(file, MF_STRING, 102, L"Save");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, 201, L"Copy");
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, UINT_PTR(file), L"File");
  AppendMenuW(bar, MF_POPUP, UINT_PTR(edit), L"Edit");
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"Menu test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, bar, inst, nullptr);
  HWND plain = CreateWindowExW(0, wc.lpszClassName, L"No menu", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, inst, nullptr);
  ASSERT_TRUE(w && plain);
  platform::Controls& c = platform::systemControls();
  const auto h = platform::WindowHandle(reinterpret_cast<uintptr_t>(w));
  struct Row {
    std::vector<int> positions;
    bool posted;
  } rows[] = {
      {{0, 2}, true},     // File > Save
      {{0, 1, 1}, true},  // File > Recent > Two
      {{0, 1}, true},     // positions end on a submenu: the same position inside it (Two)
      {{0}, true},        // File opens; position 0 inside it (Open)
      {{1, 0}, true},     // Edit > Copy
      {{0, 9}, false},    // out of range
      {{5}, false},
  };
  for (const Row& r : rows) EXPECT_EQ(c.selectMenu(h, r.positions), r.posted) << r.positions.size();
  EXPECT_FALSE(c.selectMenu(platform::WindowHandle(reinterpret_cast<uintptr_t>(plain)), {0}));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(gCommands, (std::vector<int>{102, 112, 112, 101, 201}));
  DestroyWindow(w);
  DestroyWindow(plain);
}

}  // namespace
}  // namespace cx::test
