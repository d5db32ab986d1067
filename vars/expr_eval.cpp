/*
 * Compiles a script expression for a run. Each call makes its own sink that shows messages in an
 * OK-only message box, then compiles with the line number, the IGNOREERRORS switch and the decimal
 * separator.
 */
#include "vars/expr_eval.h"

#include "interp/run_context.h"
#include "vars/params.h"

namespace cx::vars {

namespace {

class DialogSink : public ExprMessageSink {
 public:
  explicit DialogSink(platform::Dialogs& d) : dialogs_(d) {}
  void show(uview message) override { dialogs_.messageDlg(message, platform::mkCustom, platform::mbOK); }

 private:
  platform::Dialogs& dialogs_;
};

}  // namespace

bool ignoringErrors(interp::RunContext& ctx) { return resolveParam(ctx, u"%IGNOREERRORS%") == u"1"; }

bool complexExpressionsEnabled(interp::RunContext& ctx) {
  return resolveParam(ctx, u"%DISABLE_COMPLEX_EXPRESSIONS%") != u"1";
}

CompiledExpression compileExpression(interp::RunContext& ctx, uview text) {
  CompiledExpression c;
  c.sink_ = std::make_shared<DialogSink>(*ctx.os().dialogs);
  try {
    c.value_ = EvaluateExpression(text, ctx.lineNo, ignoringErrors(ctx), *c.sink_, ctx.rt.decimalSeparator);
  } catch (const std::exception&) {
    // A std::exception leaves value_ null, so the result tests false, just like text that yields
    // no value.
    c.value_ = nullptr;
  }
  return c;
}

}  // namespace cx::vars
