// Message boxes and executable resources on Windows.
#pragma once
#include <windows.h>

#include "platform/platform.h"

namespace cx::platform::win32 {

class WinDialogs : public Dialogs {
 public:
  int messageDlg(uview text, int kind, unsigned buttons) override;
  int askMessageDlg(uview text, int kind, unsigned buttons) override;
  void answerAskingYes() override;
  void setBusyCursor(bool busy) override;

 private:
  int show(uview text, int kind, unsigned buttons, bool asking);
};

// The program's main window: brought to the front while a box is shown.
void setDialogOwner(HWND owner);

Resources& resources();

}  // namespace cx::platform::win32
