// What the internet transfers ask of the system: the transfer status window and the connection state.
#pragma once
#include "core/text.h"

namespace cx::platform {

class NetStatus {
 public:
  virtual ~NetStatus() = default;
  // Shows the one status window with its caption and an empty text, topmost at 2,2, without taking
  // the focus; a window already shown takes the new caption.
  virtual void showStatus(uview caption) = 0;
  virtual void setStatusText(uview text) = 0;
  virtual void closeStatus() = 0;
  // The system's view of whether the machine is on line.
  virtual bool connectedToInternet() = 0;
};

NetStatus& systemNetStatus();

}  // namespace cx::platform
