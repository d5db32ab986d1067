/*
 * Supplies a main form that does nothing, for builds without a window, and its idle tick counters
 * always read zero.
 */
#include "host/main_form.h"

namespace cx::host {

namespace {
class NoWindow : public MainForm {
 public:
  void setup(const MainFormSetup&) override {}
  void hide() override {}
  void hideOnActivate() override {}
  void startTrayAnimation() override {}
  uint32_t idleTicks(int) override { return 0; }
  void shutdown() override {}
};
}  // namespace

MainForm& createMainForm() {
  // The form is a function-local static, so every call returns the same object.
  static NoWindow form;
  return form;
}

}  // namespace cx::host
