// Smaller pieces of the desktop the script commands use: notification-area icons of the script, the
// pop-up menu, sounds, the program's icon and printing a window.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/text.h"

namespace cx::platform {

class DesktopExtras {
 public:
  virtual ~DesktopExtras() = default;
  virtual bool supported() = 0;

  // Notification-area icons. add returns the icon's id (0 when it cannot be shown); an empty or
  // unreadable icon file shows the program's icon.
  virtual int addTrayIcon(uview iconFile, uview hint) = 0;
  virtual bool setTrayHint(int id, uview hint) = 0;
  virtual bool setTrayPicture(int id, uview iconFile) = 0;
  virtual bool showTrayIcon(int id, bool visible) = 0;
  virtual void removeTrayIcon(int id) = 0;
  // Mouse events on an icon: the icon's id, the event's name and its parameter values after the sender.
  std::function<void(int id, uview event, const std::vector<ustr>& values)> onTrayEvent;

  // Shows a pop-up menu at a screen position; the chosen item counted from 0, -1 when dismissed.
  virtual int popupMenu(int x, int y, const std::vector<ustr>& items) = 0;
  // Plays a sound file to its end; false when it cannot be played. keepGoing is asked while it plays.
  virtual bool playSound(uview file, const std::function<bool()>& keepGoing) = 0;
  // Makes the icon with that index in the file the program's icon; false when there is none.
  virtual bool setProgramIcon(uview file, int index) = 0;
  // Prints the window's image on the default printer (scale 0 none, 1 proportional, 2 fit to page);
  // an empty text on success, otherwise why it could not be printed.
  virtual ustr printWindow(uint64_t window, int scale) = 0;
};

}  // namespace cx::platform

namespace cx::platform {
DesktopExtras& systemDesktopExtras();
}  // namespace cx::platform
