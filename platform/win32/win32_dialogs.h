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
  bool interactive() override;
  void messageWindow(const MessageRequest& request) override;
  std::optional<InputAnswer> inputBox(const InputRequest& request) override;
  void closeMessageWindows() override;

 private:
  void modalLoop(HWND w);
  int show(uview text, int kind, unsigned buttons, bool asking);
};

// The program's main window: brought to the front while a box is shown.
void setDialogOwner(HWND owner);
HWND dialogOwner();

Resources& resources();

// The file-open (mode 1), file-save (2, asks before overwriting) or folder (3) browser; the chosen
// path, or an empty text when cancelled. filter is in the "description|pattern|..." form.
// noNewFolder leaves out the folder browser's new-folder button.
ustr browseFor(HWND owner, int mode, uview filter, uview folder, uview file, uview folderTitle, bool noNewFolder);

// Registers a window class of the program (arrow cursor, button-face background) once.
void registerWindowClass(const wchar_t* name, WNDPROC proc);

}  // namespace cx::platform::win32
