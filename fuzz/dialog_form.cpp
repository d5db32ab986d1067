// Dialog blocks in form text: reading, the class check and the unique names.
#include "dialogs/form_text.h"
#include "fuzz/fuzz_support.h"

using namespace cx;

namespace {
void readBack(const dialogs::FormObject& o) {
  for (const auto& p : o.props) (void)dialogs::formValueText(p.value);
  for (const auto& c : o.children) readBack(c);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dialogs::FormObject root;
  dialogs::FormError error;
  (void)dialogs::readFormText(fuzz::textOf(data, size), root, error);
  (void)dialogs::cutAtUnknownClass(root);
  dialogs::uniqueFormNames(root);
  readBack(root);
  return 0;
}
