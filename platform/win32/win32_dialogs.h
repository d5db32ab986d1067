// Message boxes and executable resources on Windows.
#pragma once
#include "platform/platform.h"

namespace cx::platform::win32 {

class WinDialogs : public Dialogs {
 public:
  int messageDlg(uview text, int kind, unsigned buttons) override;
  void setBusyCursor(bool busy) override;
};

Resources& resources();

}  // namespace cx::platform::win32
