// The main form: a tiny borderless window captioned "Shift+Esc To Stop" that owns the program's
// presence on the desktop. The native build has no window.
#pragma once

namespace cx::host {

class MainForm {
 public:
  virtual ~MainForm() = default;
  virtual void hide() = 0;
  // Keeps the application window hidden whenever the application is activated.
  virtual void hideOnActivate() = 0;
};

MainForm& createMainForm();

}  // namespace cx::host
