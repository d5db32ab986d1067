// Input> and Ask>: one line of text or a Yes/No answer, put into a script variable.
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::dialogs {

using interp::RunContext;

namespace {

void cxInput(RunContext& ctx, const ustr& params) {
  // The result variable is taken as written; the prompt and the default are resolved after splitting,
  // so that a comma reaches the prompt only through a variable. A text without any comma is all
  // variable name (there is no prompt to show).
  const uview all = params;
  const size_t first = all.find(u',');
  const uview name = first == uview::npos ? all : all.substr(0, first);
  const uview rest = first == uview::npos ? uview() : all.substr(first + 1);
  const size_t second = rest.find(u',');
  platform::InputRequest r;
  r.caption = ctx.rt.appTitle + u" Input";
  r.prompt = vars::resolveParam(ctx, second == uview::npos ? rest : rest.substr(0, second));
  r.initial = second == uview::npos ? ustr() : vars::resolveParam(ctx, rest.substr(second + 1));
  r.password = vars::switchValue(ctx, u"%INPUT_PASSWORD%") == u"1";
  const ustr browse = vars::switchValue(ctx, u"%INPUT_BROWSE%");
  r.browse = browse == u"0" ? 0 : vars::MyStrToInt(browse) == 2 ? 2 : 1;
  r.hasFilter = vars::switchDefined(ctx, u"%INPUT_BROWSE_FILTER%");
  if (r.hasFilter) r.filter = vars::switchValue(ctx, u"%INPUT_BROWSE_FILTER%");
  const ustr timeout = vars::switchValue(ctx, u"%INPUT_TIMEOUT%");
  r.timeoutMs = timeout == u"0" ? 0 : vars::MyStrToInt(timeout);

  auto answer = ctx.os().dialogs->inputBox(r);
  if (!answer) {
    interp::reportUnsupported(ctx, u"Input");
    return;
  }
  // A stop while the box was open leaves the variable as it was.
  if (ctx.rt.stopFlag) return;
  vars::putVariable(ctx, name, answer->ok ? answer->text : ustr());
}

// Ask>prompt,variable: "YES" or "NO".
void cxDialog(RunContext& ctx, const ustr& params) {
  const ustr prompt = vars::resolveParam(ctx, vars::beforeFirstComma(params));
  const ustr name(vars::afterFirstComma(params));
  auto& dialogs = *ctx.os().dialogs;
  bool yes = false;
  if (dialogs.interactive()) {
    dialogs.askTimeout.active = false;
    const int32_t ms = vars::MyStrToInt(vars::switchValue(ctx, u"%ASK_TIMEOUT%"));
    if (ms != 0) dialogs.askTimeout = {true, ms};
    yes = interp::askMessageDlg(ctx, prompt, platform::mkConfirmation, platform::mbYes | platform::mbNo) ==
          platform::mrYes;
    dialogs.askTimeout.active = false;
  } else {
    auto line = dialogs.readAnswerLine();
    if (!line) {
      interp::reportUnsupported(ctx, u"Ask");
      return;
    }
    const ustr a = upperAscii(trimView(*line));
    yes = a == u"Y" || a == u"YES";
  }
  vars::putVariable(ctx, name, yes ? u"YES" : u"NO");
}

}  // namespace

std::span<const interp::HandlerEntry> inputHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxInput", cxInput},
      {"cxDialog", cxDialog},
  };
  return rows;
}

}  // namespace cx::dialogs
