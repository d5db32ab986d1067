// Controls of other programs through user32 and comctl32 messages. List-view, tree-view and toolbar
// requests carry pointers the control dereferences in its own process, so their records are placed
// there (ProcessMemory) in the layout of the target's bitness.
#include <windows.h>

#include <algorithm>
#include <utility>

#include <commctrl.h>

#include "platform/controls.h"
#include "platform/process_memory.h"
#include "platform/win32/accessibility_win32.h"
#include "platform/win32/remote_memory_win32.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using win32::ProcessMemory;

HWND H(WindowHandle h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }

// The text a request buffer holds, up to its terminating zero.
ustr bufferText(const std::u16string& buf) {
  const size_t end = buf.find(u'\0');
  return buf.substr(0, end);
}

// The text of a list-view or tree-view item request after the control answered it. The control may
// leave the text in the request's buffer, or, when its owner supplies texts on demand, point the
// request's text pointer at the owner's own string instead (the owner and the control share the
// target process); that string is read in pieces that do not cross a page, up to its zero.
ustr answeredText(ProcessMemory& mem, uint64_t record, size_t pointerAt, uint64_t buffer, std::u16string& text) {
  uint64_t pointer = 0;
  if (!mem.read(record + pointerAt, &pointer, mem.target64() ? 8 : 4) || pointer == buffer || pointer == 0)
    return bufferText(text);
  constexpr uint64_t kPage = 4096;
  ustr out;
  while (out.size() < text.size()) {
    const size_t units = size_t(std::min<uint64_t>((kPage - pointer % kPage) / 2, text.size() - out.size()));
    std::u16string piece(std::max<size_t>(units, 1), u'\0');
    if (!mem.read(pointer, piece.data(), piece.size() * 2)) break;
    const size_t end = piece.find(u'\0');
    out += piece.substr(0, end);
    if (end != std::u16string::npos) break;
    pointer += piece.size() * 2;
  }
  return out;
}

class WinControls : public Controls {
 public:
  bool supported() override { return true; }

  void clickButton(WindowHandle h) override {
    DWORD_PTR r = 0;
    SendMessageTimeoutW(H(h), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 1000, &r);
  }
  int buttonCheck(WindowHandle h) override { return int(SendMessageW(H(h), BM_GETCHECK, 0, 0)); }
  void setButtonCheck(WindowHandle h, bool on) override {
    SendMessageW(H(h), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  void setText(WindowHandle h, uview text) override {
    const ustr t(text);
    SendMessageW(H(h), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(win32::W(t)));
  }
  void setTextWithTimeout(WindowHandle h, uview text) override {
    const ustr t(text);
    DWORD_PTR r = 0;
    SendMessageTimeoutW(H(h), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(win32::W(t)), SMTO_ABORTIFHUNG, 1000, &r);
    InvalidateRect(H(h), nullptr, FALSE);
  }

  bool selectMenu(WindowHandle h, const std::vector<int>& positions) override {
    HMENU menu = GetMenu(H(h));
    if (!menu || positions.empty()) return false;
    int last = 0;
    for (int p : positions) {
      last = p;
      HMENU sub = GetSubMenu(menu, p);
      if (!sub) break;
      menu = sub;
    }
    const UINT id = GetMenuItemID(menu, last);
    if (id == UINT(-1)) return false;
    return PostMessageW(H(h), WM_COMMAND, WPARAM(LOWORD(id)), 0) != 0;
  }

  std::optional<Rect> toolbarButtonRect(WindowHandle toolbar, int button) override {
    auto memory = win32::processMemoryOfWindow(H(toolbar));
    ProcessMemory& mem = *memory;
    auto region = mem.allocate(4096);
    if (!region) return std::nullopt;
    const uint64_t rectAt = *region + 20;
    SendMessageW(H(toolbar), TB_GETITEMRECT, WPARAM(button), LPARAM(rectAt));
    RECT r{};
    if (!mem.read(rectAt, &r, sizeof r)) return std::nullopt;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(H(toolbar), nullptr, corners, 2);
    return Rect{int(corners[0].x), int(corners[0].y), int(corners[1].x), int(corners[1].y)};
  }

  int findListItem(WindowHandle list, int subItem, const std::function<bool(uview)>& matches) override {
    auto memory = win32::processMemoryOfWindow(H(list));
    ProcessMemory& mem = *memory;
    // One region reused for every item: 261 UTF-16 units of text, then the item record at 532.
    constexpr size_t kText = 261, kRecordAt = 532;
    auto region = mem.allocate(kRecordAt + kListItem64.size);
    if (!region) return failed(mem);
    const int count = int(SendMessageW(H(list), LVM_GETITEMCOUNT, 0, 0));
    std::u16string text(kText, u'\0');
    for (int i = 0; i < count; ++i) {
      const std::string record = listItemRecord(mem.target64(), i, subItem, *region, int(kText - 1));
      // An item whose request cannot be placed or read back is skipped.
      const std::u16string empty(kText, u'\0');
      if (!mem.write(*region, empty.data(), kText * 2) || !mem.write(*region + kRecordAt, record.data(), record.size()))
        continue;
      SendMessageW(H(list), LVM_GETITEMW, WPARAM(i), LPARAM(*region + kRecordAt));
      if (!mem.read(*region, text.data(), kText * 2)) continue;
      const size_t pointerAt = (mem.target64() ? kListItem64 : kListItem32).textPointer;
      if (matches(answeredText(mem, *region + kRecordAt, pointerAt, *region, text))) return i;
    }
    return -1;
  }

  int findTreeItem(WindowHandle tree, const std::function<bool(uview)>& matches) override {
    auto memory = win32::processMemoryOfWindow(H(tree));
    ProcessMemory& mem = *memory;
    constexpr size_t kText = 1024;
    auto record = mem.allocate(kTreeItem64.size);
    auto buffer = mem.allocate(kText * 2);
    if (!record || !buffer) return failed(mem);
    std::u16string text(kText, u'\0');
    int position = 0;
    for (auto item = SendMessageW(H(tree), TVM_GETNEXTITEM, TVGN_ROOT, 0); item;
         item = SendMessageW(H(tree), TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, item), ++position) {
      const std::string r = treeItemRecord(mem.target64(), uint64_t(item), *buffer, int(kText - 1));
      text.assign(kText, u'\0');
      if (!mem.write(*buffer, text.data(), kText * 2) || !mem.write(*record, r.data(), r.size())) return failed(mem);
      SendMessageW(H(tree), TVM_GETITEMW, 0, LPARAM(*record));
      if (!mem.read(*buffer, text.data(), kText * 2)) return failed(mem);
      const size_t pointerAt = (mem.target64() ? kTreeItem64 : kTreeItem32).textPointer;
      if (matches(answeredText(mem, *record, pointerAt, *buffer, text))) return position;
    }
    return -1;
  }

  std::unique_ptr<AccessibleObject> accessibleObject(WindowHandle h) override { return win32::windowAccessible(h); }

  ustr takeFailure() override { return std::exchange(failure_, ustr()); }

 private:
  int failed(const ProcessMemory& mem) {
    failure_ = mem.error();
    return -1;
  }
  ustr failure_;
};

}  // namespace

Controls& systemControls() {
  static WinControls c;
  return c;
}

}  // namespace cx::platform
