#include "dialogs/dialog_window.h"

namespace cx::dialogs {

// Without a desktop a dialog is read and checked but has no window.
std::unique_ptr<DialogWindow> createKeywordWindow(const KeywordDialog&, uview) { return nullptr; }
std::unique_ptr<DialogWindow> createFormWindow(const FormObject&) { return nullptr; }

}  // namespace cx::dialogs
