#include "interp/errors.h"

#include "interp/log.h"
#include "interp/run_context.h"
#include "platform/unattended_dialogs.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::interp {

int messageDlg(RunContext& ctx, uview text, int kind, unsigned buttons) {
  return ctx.os().dialogs->messageDlg(text, kind, buttons);
}

int askMessageDlg(RunContext& ctx, uview text, int kind, unsigned buttons) {
  return ctx.os().dialogs->askMessageDlg(text, kind, buttons);
}

static ustr includeSuffix(const RunContext& ctx) {
  if (ctx.includes.empty()) return ustr();
  const IncludeEntry& top = ctx.includes.back();
  return u" [" + top.name + u":" + toDecimal(int64_t(ctx.lineNo) - int64_t(top.start)) + u"]";
}

void reportUnsupported(RunContext& ctx, uview what) {
  performError(ctx, ustr(what) + u" is not supported on this platform");
}

void performError(RunContext& ctx, uview message) {
  const ustr ignore = vars::switchValue(ctx, u"%IGNOREERRORS%");
  const bool onError = vars::switchDefined(ctx, u"%ONERROR%");
  const ustr suffix = includeSuffix(ctx);
  const ustr line = toDecimal(ctx.lineNo);
  if (ignore != u"1" && !onError) {
    ustr text = u"Error in : " + ctx.scriptName + u"\r\nLine: " + line + suffix + u" - " + ustr(message);
    int answer = messageDlg(ctx, text, platform::mkInformation, platform::mbOK | platform::mbAbort);
    if (answer == platform::mrAbort) ctx.rt.requestStop();
    // Nobody can answer OK to an unattended run (its boxes go to standard error): the error ends it,
    // and the exit code says that it failed.
    if (dynamic_cast<const platform::UnattendedDialogs*>(ctx.os().dialogs)) {
      if (ctx.rt.exitCode == 0) ctx.rt.exitCode = platform::kUnattendedErrorExitCode;
      ctx.rt.requestStop();
    }
  }
  vars::putVariable(ctx, u"LAST_ERROR", message);
  vars::putVariable(ctx, u"LAST_ERROR_LINE", line);
  // Errors are logged whatever the log level, whenever the run has a log file.
  writeLogLine(ctx, u"Error In Line: " + line + suffix + u" - " + ustr(message));
  ctx.errorFlag = 1;
}

}  // namespace cx::interp
