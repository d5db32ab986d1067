// The brace expression language: compile, then read the value as each type it allows.
#include "fuzz/fuzz_support.h"
#include "vars/prExpr.h"

using namespace cx;

namespace {
struct Quiet : vars::ExprMessageSink {
  void show(uview) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quiet sink;
  const ustr text = fuzz::textOf(data, size);
  try {
    vars::IValue v = vars::EvaluateExpression(text, 1, false, sink);
    if (!v) return 0;
    (void)v->AsString();
    if (v->CanReadAs(vars::ttBoolean)) (void)v->AsBoolean();
    if (v->CanReadAs(vars::ttInteger)) (void)v->AsInteger();
    if (v->CanReadAs(vars::ttFloat)) (void)v->AsFloat();
  } catch (const ScriptFault&) {
    // a reported script error
  }
  return 0;
}
