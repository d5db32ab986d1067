// The window of a defined dialog, as the run time drives it. The Windows build makes real windows;
// a build without a desktop makes none.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/text.h"
#include "dialogs/form_text.h"
#include "dialogs/keyword_dialog.h"

namespace cx::dialogs {

// One component of a dialog as the run time sees it: its name and its class ("TEdit", "tCXButton",
// ...; keyword-notation controls carry the platform class their keyword makes).
struct ComponentInfo {
  ustr name;
  ustr className;
  uint64_t handle = 0;  // 0 for components without a window of their own
};

class DialogWindow {
 public:
  virtual ~DialogWindow() = default;
  virtual uint64_t handle() = 0;
  virtual std::vector<ComponentInfo> components() = 0;

  // Properties by name as text; component -1 is the window itself. false: no such property, or a
  // value that cannot be converted.
  virtual bool getProperty(int component, uview property, ustr& value) = 0;
  virtual bool setProperty(int component, uview property, uview value) = 0;

  // The action value: "0", a result number, "2" when closed.
  virtual ustr action() = 0;
  virtual void setAction(uview value) = 0;
  virtual bool visible() = 0;

  // Shows without waiting, or modally: returns the modal result. cancel is checked while waiting.
  virtual void show() = 0;
  virtual int showModal(const std::function<bool()>& cancel) = 0;
  // Closes through the close handler (action "2"); withoutHandler: the end of the run.
  virtual void close(bool withoutHandler) = 0;
};

// Changes in keyword-notation dialogs ("dialog:control"), waiting for the event machinery.
std::vector<ustr>& pendingDialogChanges();

// Told whenever a dialog's action value changes (dialog name, new value): what dialog events watch.
using ActionListener = std::function<void(uview dialog, uview action)>;
ActionListener& actionListener();

// Told when the user raises an event of a dialog object: the dialog's name, the object's name (empty
// for the dialog itself), the event ("OnClick", "OnChange", "OnClose") and its values after the sender.
// What attached handlers listen to; it runs inside the window's message handling, so the window must
// not be touched after the call.
using ObjectEventListener =
    std::function<void(uview dialog, uview object, uview event, const std::vector<ustr>& values)>;
ObjectEventListener& objectEventListener();

// Builds the hidden window of a dialog. nullptr when this build has no desktop. A form-text window
// takes what the reader produced even when reading stopped early.
std::unique_ptr<DialogWindow> createKeywordWindow(const KeywordDialog& dlg, uview programPath);
std::unique_ptr<DialogWindow> createFormWindow(const FormObject& root);

}  // namespace cx::dialogs
