// The main form: a tiny borderless window captioned "Shift+Esc To Stop" that owns the program's
// presence on the desktop: the stop and pause hot keys, the tray icon and its animation, the idle
// timer. The native build has no window.
#pragma once
#include <cstdint>
#include <functional>

#include "core/text.h"

namespace cx::host {

struct MainFormSetup {
  bool trayIcon = true;    // no -NOSYSTRAY switch
  bool hotKeys = true;     // no -NOSTOPKEY switch
  ustr trayHint;           // the form caption, or the product name when the options ask for it
  ustr exeFolder;          // where mainicon.ico and runicon.ico may be
  std::function<void()> onStop;   // the stop key, or a close message to the main window
  std::function<void()> onPause;  // the pause key
  std::function<void()> onIdleTick;  // every tick of the idle timer (once a second)
};

class MainForm {
 public:
  virtual ~MainForm() = default;
  virtual void setup(const MainFormSetup& s) = 0;
  virtual void hide() = 0;
  // Keeps the application window hidden whenever the application is activated.
  virtual void hideOnActivate() = 0;
  // The caption of the main window and the hint of the tray icon (the application title).
  virtual void setTitle(uview title) {}
  virtual void startTrayAnimation() = 0;
  // While held, the tray icon keeps the image it shows.
  virtual void holdTrayAnimation(bool hold) {}
  // Timer ticks since user-interface activity was last seen (counter 0: input; 1: input or paint).
  virtual uint32_t idleTicks(int counter) = 0;
  // Removes the tray icon; called before the process ends.
  virtual void shutdown() = 0;
};

MainForm& createMainForm();

}  // namespace cx::host
