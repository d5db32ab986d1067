/*
 * Embeds VBScript through the platform's script control for VBScript blocks, VBRun and VBEval.
 * Each run keeps its own RunControl under the context resource "vbscript", created on first use,
 * so procedures added by earlier blocks stay callable from later lines. ControlHost looks up that
 * state on every call and routes any failing add, run or eval through one error box, whose Abort
 * button stops the run. vbscriptHost hands out a single process-wide host object, so all per-run
 * state lives in the context.
 */
#include "ext/vbscript.h"

#include "interp/errors.h"
#include "interp/run_context.h"
#include "platform/dialog_boxes.h"
#include "platform/platform.h"
#include "platform/script_control.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::ext {

using interp::RunContext;

namespace {

// The run's control and the offset of the block most recently added (for error line numbers).
struct RunControl {
  // Created lazily by control(); stays null when creation failed.
  std::unique_ptr<platform::ScriptControl> control;
  // Once set, every later call for this run returns without a second message.
  bool failed = false;
  // Added to the engine's line number in error messages; only addCode sets it, so errors from
  // VBRun and VBEval are offset by the last block added.
  size_t blockOffset = 0;
};

// Reads %VBS_TIMEOUT% on every line, so a script can change it between calls; -1 when the switch
// is not defined.
int32_t timeoutOf(RunContext& ctx) {
  if (!vars::switchDefined(ctx, u"%VBS_TIMEOUT%")) return -1;
  return vars::MyStrToInt(vars::resolveParam(ctx, u"%VBS_TIMEOUT%"));
}

class ControlHost : public interp::VBScriptHost {
 public:
  void addCode(RunContext& ctx, uview code, size_t blockLine) override {
    RunControl* rc = control(ctx);
    if (!rc) return;
    // The language is set once, when the control is made: setting it again starts a new engine in
    // some script controls, which would drop the procedures and globals of the earlier blocks.
    rc->blockOffset = blockLine;
    if (!rc->control->addCode(code)) showError(ctx, *rc);
  }

  // VBR splits its parameters at the first comma into procedure and arguments; VBEval splits at
  // the last comma into expression and result variable.
  void runLine(RunContext& ctx, interp::Code code, uview params) override {
    RunControl* rc = control(ctx);
    if (!rc) return;
    rc->control->setTimeout(timeoutOf(ctx));
    if (code.is(u"VBR")) {
      const size_t comma = params.find(u',');
      const ustr procedure = vars::resolveParam(ctx, params.substr(0, comma));
      std::vector<ustr> arguments;
      if (comma != uview::npos)
        for (const ustr& piece : vbRunArguments(trim(params.substr(comma + 1))))
          arguments.push_back(vars::resolveParam(ctx, piece));
      if (!rc->control->run(procedure, arguments)) showError(ctx, *rc);
      return;
    }
    // With no comma the variable name is empty; with "1,2,X" the expression is "1,2" and the
    // variable X.
    const size_t comma = params.rfind(u',');
    const uview expression = comma == uview::npos ? params : params.substr(0, comma);
    const uview var = comma == uview::npos ? uview() : params.substr(comma + 1);
    auto value = rc->control->eval(vbEvalExpression(vars::resolveParam(ctx, expression)));
    if (!value) showError(ctx, *rc);
    // The variable is written even after a failed eval, then with an empty value.
    vars::putVariable(ctx, var, value.value_or(ustr()));
  }

 private:
  // Returns null after a failed creation; the message appears only on the first failure of a run.
  RunControl* control(RunContext& ctx) {
    auto& rc = ctx.resource<RunControl>("vbscript");
    if (rc.failed) return nullptr;
    if (!rc.control) {
      rc.control = platform::createScriptControl();
      if (!rc.control || !rc.control->setLanguage(u"VBScript")) {
        rc.control.reset();
        rc.failed = true;
        interp::messageDlg(ctx, u"Error initializing MSSCRIPT control.", platform::mkInformation, platform::mbOK);
        return nullptr;
      }
    }
    return &rc;
  }

  static void showError(RunContext& ctx, RunControl& rc) {
    const auto e = rc.control->takeError();
    const ustr text = e.source + u" :" + toDecimal(e.number) + u"\r\n\r\n" + e.description + u"\r\n\r\nLine " +
                      toDecimal(int64_t(rc.blockOffset) + e.line) + u", Column " + toDecimal(int64_t(e.column));
    if (interp::messageDlg(ctx, text, platform::mkCustom, platform::mbOK | platform::mbAbort) == platform::mrAbort)
      ctx.rt.requestStop();
  }
};

// Where the system has no script control at all.
class UnsupportedHost : public interp::VBScriptHost {
 public:
  void addCode(RunContext&, uview, size_t) override {}
  void runLine(RunContext& ctx, interp::Code code, uview) override {
    interp::reportUnsupported(ctx, code.is(u"VBR") ? u"VBRun" : u"VBEval");
  }
};

}  // namespace

// Example: "a,,b," gives "a", "", "b"; only the last empty piece is dropped, so "," gives one
// empty piece and empty text gives none.
std::vector<ustr> vbRunArguments(uview text) {
  std::vector<ustr> pieces;
  if (text.empty()) return pieces;
  for (;;) {
    const size_t comma = text.find(u',');
    pieces.emplace_back(text.substr(0, comma));
    if (comma == uview::npos) break;
    text = text.substr(comma + 1);
  }
  if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  return pieces;
}

// "x\r\ny" becomes x" & vbCRLF & "y, which keeps a line break that sits inside a string literal in
// the expression.
ustr vbEvalExpression(uview resolved) { return replaceAll(resolved, u"\r\n", u"\" & vbCRLF & \""); }

// On Windows the host is null when the control is unavailable; elsewhere the unsupported host
// reports each VBRun or VBEval line.
interp::VBScriptHost* vbscriptHost() {
#if defined(_WIN32)
  static ControlHost host;
  return platform::scriptControlAvailable() ? &host : nullptr;
#else
  static UnsupportedHost host;
  return &host;
#endif
}

}  // namespace cx::ext
