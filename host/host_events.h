// What the host does around runs: the pause prompt and wait, the tray animation, hiding the window.
#pragma once
#include <memory>
#include <vector>

#include "desktop/SendKeys.h"
#include "desktop/desktop_wake.h"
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
  // Full runs wake the desktop; the wake of each is undone when it is left.
  void fullRunEntered() override { wakes_.push_back(std::make_unique<desktop::DesktopWake>(*rt_.os.windows)); }
  void fullRunLeft() override {
    if (!wakes_.empty()) wakes_.pop_back();
  }
  uint32_t idleTicks(int counter) override { return form_.idleTicks(counter); }
  void holdTrayAnimation(bool hold) override { form_.holdTrayAnimation(hold); }
  void appTitleChanged(uview title) override { form_.setTitle(title); }

 private:
  interp::Runtime& rt_;
  MainForm& form_;
  std::vector<std::unique_ptr<desktop::DesktopWake>> wakes_;
};

}  // namespace cx::host
