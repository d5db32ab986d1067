#include "host/main_form.h"

namespace cx::host {

namespace {
class NoWindow : public MainForm {
 public:
  void hide() override {}
  void hideOnActivate() override {}
};
}  // namespace

MainForm& createMainForm() {
  static NoWindow form;
  return form;
}

}  // namespace cx::host
