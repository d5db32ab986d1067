// Other programs' controls by window message: buttons, texts, menus, toolbars, and the items of list
// and tree views, which live in the control's own process and are read through memory placed there.
// The native build has no controls (supported() is false).
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "core/text.h"
#include "platform/accessibility.h"
#include "platform/windows.h"

namespace cx::platform {

class Controls {
 public:
  virtual ~Controls() = default;
  virtual bool supported() { return false; }

  // BM_CLICK, sent with a one-second time-out that gives up on a hung window.
  virtual void clickButton(WindowHandle h) {}
  // BM_GETCHECK: 0 not ticked, 1 ticked, 2 indeterminate.
  virtual int buttonCheck(WindowHandle h) { return 0; }
  // BM_SETCHECK: the parent is not told, as no click takes place.
  virtual void setButtonCheck(WindowHandle h, bool on) {}
  // WM_SETTEXT, waiting for the control.
  virtual void setText(WindowHandle h, uview text) {}
  // WM_SETTEXT with a one-second time-out, then the control is marked for repainting.
  virtual void setTextWithTimeout(WindowHandle h, uview text) {}

  // Walks the window's menu bar by zero-based positions (descending while a position opens a submenu)
  // and posts the command of the item reached. False when no item identifier could be had.
  virtual bool selectMenu(WindowHandle h, const std::vector<int>& positions) { return false; }
  // A toolbar button's rectangle in screen coordinates; nothing when it cannot be read.
  virtual std::optional<Rect> toolbarButtonRect(WindowHandle toolbar, int button) { return std::nullopt; }

  // The index of the first list-view item whose text (of the sub-item) satisfies matches, -1 when none.
  virtual int findListItem(WindowHandle list, int subItem, const std::function<bool(uview)>& matches) { return -1; }
  // The position of the first tree-view item, among the root and the items visible below it (collapsed
  // branches skipped), whose text satisfies matches; -1 when none.
  virtual int findTreeItem(WindowHandle tree, const std::function<bool(uview)>& matches) { return -1; }
  // Why the last list or tree search could not be made (the target's process could not be opened, no
  // memory for the request there, a copy failed), empty when it could; cleared by asking.
  virtual ustr takeFailure() { return {}; }

  // The window's own accessible object (COM is initialised on this thread first); nullptr when the
  // window has none.
  virtual std::unique_ptr<AccessibleObject> accessibleObject(WindowHandle h) { return nullptr; }
};

Controls& systemControls();

}  // namespace cx::platform
