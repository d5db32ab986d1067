// Dialog blocks in the keyword notation, with embedded bitmaps looked up in the same text.
#include "dialogs/keyword_dialog.h"
#include "fuzz/fuzz_support.h"
#include "interp/script_text.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ustr text = fuzz::textOf(data, size);
  const std::vector<ustr> lines = interp::splitLines(text);
  dialogs::KeywordEnv env;
  env.resolve = [](uview v) { return ustr(v); };
  env.fileExists = [](uview) { return false; };
  env.scriptLines = &lines;
  dialogs::KeywordDialog dlg;
  dialogs::readKeywordDialog(text, env, dlg);
  (void)dialogs::splitItems(text);
  return 0;
}
