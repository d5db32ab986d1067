// The dialogs a run has defined, kept with the run and closed when it ends.
#pragma once
#include <memory>
#include <vector>

#include "dialogs/dialog_window.h"
#include "interp/run_context.h"

namespace cx::dialogs {

struct DialogEntry {
  ustr name;  // the window's name; looked up without regard to case
  int notation = 0;  // 1: form text, 0: keyword lines
  KeywordDialog keyword;
  FormObject form;
  std::unique_ptr<DialogWindow> window;  // none in a build without a desktop
  int showMode = -1;  // keyword notation: -1 shown without waiting, 0 shown modally
};

class DialogList : public interp::RunResource {
 public:
  // The run ends: every window still open is closed without its close handler.
  ~DialogList() override;
  DialogEntry* find(uview name);
  std::vector<std::unique_ptr<DialogEntry>> entries;
};

// The list of the run that ctx belongs to, created on first use.
DialogList& dialogList(interp::RunContext& ctx);

}  // namespace cx::dialogs
