// The dispatcher: special codes handled by the interpreter itself, then table codes by name.
#include "interp/command_table.h"
#include "interp/errors.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::interp {

namespace {

int countCommas(uview text) {
  int n = 0;
  for (char16_t c : text)
    if (c == u',') ++n;
  return n;
}

void missingParameters(RunContext& ctx) { performError(ctx, u"Missing parameters in function call."); }

bool startsWithWord(uview line, uview word) { return startsWithNoCaseAscii(skipLeadingBlanks(line), word); }

}  // namespace

void Run::dispatch(Code code, const ustr& line) {
  LineParts parts = splitLine(line);
  const uview params = parts.params;

  // Keep CWD equal to the current directory whenever a command starts.
  ustr cwd = ctx.os().files->currentDir();
  const ustr* known = vars::findVariable(ctx, u"CWD");
  if (!known || *known != cwd) vars::putVariable(ctx, u"CWD", cwd);

  // Codes whose commands arrive with later subsystems are recognised here and do nothing until then.
  if (code.is(u"GTR") || code.is(u"VBR") || code.is(u"VBE") || code.is(u"RDA")) {
  } else if (code.is(u"ONE") || code.is(u"ADH")) {
    if (countCommas(params) < 3) missingParameters(ctx);
  } else if (code.is(u"SKI")) {
    if (!nest.empty()) nest.back().returnLabel = vars::resolveParam(ctx, params);
  } else if (code.is(u"ATH")) {
    if (countCommas(params) < 2) missingParameters(ctx);
  } else if (startsWithWord(line, u"ENDWHILE")) {
    endWhileLine();
  } else if (code.is(u"WHI")) {
    whileLine(params);
  } else if (code.is(u"GOT")) {
    gotoLine(params);
  } else if (code.is(u"UNT")) {
    untilLine(params);
  } else if (code.is(u"DIA")) {
  } else if (code.is(u"IFN") || code.is(u"IFW") || code.is(u"IFE") || code.is(u"IFD") || code.is(u"IFC") ||
             code.is(u"IF>")) {
    runIf(code, line);
  } else if (code.is(u"ELS")) {
    elseReached();
  } else if (code.is(u"GOS")) {
    gosub(params);
  } else if (code.is(u"END")) {
    if (!startsWithWord(line, u"ENDIF") && !startsWithWord(line, u"ENDDIA")) endReached(params);
  } else if (code.is(u"SRT")) {
    srtReached(params);
  } else if (code.is(u"VBS")) {
  } else if (code.is(u"EXP") || code.is(u"L2V")) {
    if (countCommas(params) < 1) {
      missingParameters(ctx);
    } else if (code.is(u"L2V")) {
      labelToVar(params);
    } else {
      exportHex(params);
    }
  } else {
    callHandler(code, params);
  }
}

void Run::callHandler(Code code, uview params) {
  auto fc = funcCodeOf(code);
  if (!fc) return;
  const CommandInfo& info = commandInfo(*fc);
  if (countCommas(params) < info.minParams - 1) {
    performError(ctx, u"Missing parameters in function call (minimum of " + toDecimal(info.minParams) + u" expected)");
    return;
  }
  ExecProcByName(ctx, info.handler, params);
}

}  // namespace cx::interp
