// Parameter resolution: %name% references, braced expressions, the protected commas and list splits.
#include "fuzz/fuzz_support.h"
#include "vars/params.h"
#include "vars/store_ops.h"

using namespace cx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Session s({});
  // Seeds variables once: A plain, B referring to A twice, LOOP referring to itself, T holding
  // commas, braces and quotes.
  static bool seeded = [] {
    vars::putVariable(*s.ctx, u"A", u"12");
    vars::putVariable(*s.ctx, u"B", u"%A%%A%");
    vars::putVariable(*s.ctx, u"LOOP", u"%LOOP%x");
    vars::putVariable(*s.ctx, u"T", u"a,b{\"c\"}");
    return true;
  }();
  (void)seeded;
  const ustr text = fuzz::textOf(data, size);
  // Session::call is not used here, so dialogs left by the previous input are cleared by hand.
  s.fp.dialogs.shown.clear();
  try {
    // The brace-protected text goes to the list split and the resolver, while getVariablesDelimed
    // gets the raw text.
    const ustr protectedText = vars::protectBraceCommas(text);
    (void)vars::splitList(protectedText);
    (void)vars::resolveParam(*s.ctx, protectedText);
    (void)vars::getVariablesDelimed(*s.ctx, text);
  } catch (const ScriptFault&) {
    // a reported script error
  }
  return 0;
}
