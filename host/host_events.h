// What the host does around runs: the pause prompt and wait, the tray animation, hiding the window.
#pragma once
#include "desktop/SendKeys.h"
#include "host/main_form.h"
#include "interp/runtime.h"

namespace cx::host {

class HostController : public interp::HostEvents {
 public:
  HostController(interp::Runtime& rt, MainForm& form) : rt_(rt), form_(form) {}
  void pauseCheck(uview logFileName) override;
  void topLevelRunStarted() override { form_.startTrayAnimation(); }
  // No modifier the script pressed may stay down once it has ended.
  void fullRunFinished() override {
    desktop::releaseModifiers(rt_.os);
    form_.hide();
  }
  uint32_t idleTicks(int counter) override { return form_.idleTicks(counter); }
  void holdTrayAnimation(bool hold) override { form_.holdTrayAnimation(hold); }
  void appTitleChanged(uview title) override { form_.setTitle(title); }

 private:
  interp::Runtime& rt_;
  MainForm& form_;
};

}  // namespace cx::host
