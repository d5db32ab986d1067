// The dispatcher: special codes handled by the interpreter itself, then table codes by their handler.
// What a line is is decided once (classifyLine) and kept with the line.
#include <cstring>

#include "interp/availability.h"
#include "interp/command_table.h"
#include "interp/errors.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "vars/let.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::interp {

namespace {

void missingParameters(RunContext& ctx) { performError(ctx, u"Missing parameters in function call."); }

// A command this build has no code for says so: a line that silently did nothing would be a failure
// reported as success.
void notAvailable(RunContext& ctx, uview keyword) {
  performError(ctx, trim(keyword) + u" is not available in this version");
}

bool registered(const Runtime& rt, std::string_view handler) { return rt.handlers && rt.handlers->find(handler); }

// Runs a handler that the interpreter names itself (dialog blocks), or reports that it is missing.
void callNamed(RunContext& ctx, std::string_view handler, uview keyword, uview params) {
  if (registered(ctx.rt, handler)) {
    ExecProcByName(ctx, handler, params);
  } else {
    notAvailable(ctx, keyword);
  }
}

bool startsWithWord(uview line, uview word) { return startsWithNoCaseAscii(skipLeadingBlanks(line), word); }

constexpr uint64_t pk(const char16_t (&lit)[4]) { return Code(uview(lit, 3)).packed(); }

// A code of the run loop's own that is served by a handler, outside the command table.
const CommandInfo kTextCaptureInit{Code(u"GTR"), "cxGetTextInit", 0};

}  // namespace

void classifyLine(LineInfo& li) {
  const uview line = li.stripped;
  LineKind k = LineKind::Handler;
  switch (li.refined.packed()) {
    case pk(u"GTR"):  // GetTextInit / GetTextReset: handled by the text capture subsystem
      li.kind = LineKind::Handler;
      li.command = &kTextCaptureInit;
      return;
    case pk(u"VBS"):
      k = LineKind::VBScriptBlock;
      break;
    case pk(u"VBR"):
    case pk(u"VBE"):
      k = LineKind::VBScriptCall;
      break;
    case pk(u"DIA"):
      k = LineKind::DefineDialog;
      break;
    case pk(u"RDA"):
      k = LineKind::ResetDialog;
      break;
    case pk(u"ONE"): case pk(u"ADH"): k = LineKind::NeedsFour; break;
    case pk(u"SKI"): k = LineKind::ReturnLabel; break;
    case pk(u"ATH"): k = LineKind::NeedsThree; break;
    case pk(u"WHI"): k = LineKind::While; break;
    case pk(u"GOT"): k = LineKind::Goto; break;
    case pk(u"UNT"): k = LineKind::Until; break;
    case pk(u"IFN"): case pk(u"IFW"): case pk(u"IFE"): case pk(u"IFD"): case pk(u"IFC"): case pk(u"IF>"):
      k = LineKind::If;
      break;
    case pk(u"ELS"): k = LineKind::Else; break;
    case pk(u"GOS"): k = LineKind::Gosub; break;
    case pk(u"END"):
      k = startsWithWord(line, u"ENDIF") || startsWithWord(line, u"ENDDIA") ? LineKind::Nothing : LineKind::End;
      break;
    case pk(u"SRT"): k = LineKind::Srt; break;
    case pk(u"L2V"): k = LineKind::LabelToVar; break;
    case pk(u"EXP"): k = LineKind::ExportHex; break;
    default: break;
  }
  if (startsWithWord(line, u"ENDWHILE")) k = LineKind::EndWhile;
  li.kind = k;
  if (k == LineKind::Handler) {
    auto fc = funcCodeOf(li.refined);
    if (fc) {
      li.command = &commandInfo(*fc);
      li.letLine = li.command->handler == std::string_view("cxLet");
    } else {
      li.kind = LineKind::Nothing;
    }
  }
}

bool commandAvailable(const Runtime& rt, const LineInfo& li) {
  switch (li.kind) {
    case LineKind::Handler: return li.command && registered(rt, li.command->handler);
    case LineKind::NeedsFour: return registered(rt, li.refined.is(u"ONE") ? "cxOnEvent" : "cxAddDialogHandler");
    case LineKind::NeedsThree: return registered(rt, "cxAddTrayHandler");
    case LineKind::VBScriptBlock: return rt.vbscript != nullptr;
    case LineKind::DefineDialog: return registered(rt, "cxDefineDialog");
    case LineKind::ResetDialog: return registered(rt, "ResetDialogAction");
    default: return true;
  }
}

void Run::dispatch(LineInfo& li) {
  const uview params = li.params();

  // Keep CWD equal to the current directory whenever a command starts.
  static const vars::NameKey kCwd(u"CWD");
  const ustr& cwd = ctx.os().files->recentCurrentDir();
  const ustr* known = vars::findVariable(ctx, kCwd, cwdMemo_);
  // Compared as bytes: the folder's text is long and the same nearly every time.
  if (!known || known->size() != cwd.size() || std::memcmp(known->data(), cwd.data(), cwd.size() * sizeof(char16_t)) != 0)
    vars::putVariable(ctx, u"CWD", cwd);

  switch (li.kind) {
    case LineKind::Nothing: break;
    case LineKind::NeedsFour:
      if (li.commas < 3) {
        missingParameters(ctx);
      } else if (!commandAvailable(ctx.rt, li)) {
        notAvailable(ctx, li.keyword());
      } else {
        ExecProcByName(ctx, li.refined.is(u"ONE") ? "cxOnEvent" : "cxAddDialogHandler", params);
      }
      break;
    case LineKind::NeedsThree:
      if (li.commas < 2) {
        missingParameters(ctx);
      } else if (!commandAvailable(ctx.rt, li)) {
        notAvailable(ctx, li.keyword());
      } else {
        ExecProcByName(ctx, "cxAddTrayHandler", params);
      }
      break;
    case LineKind::ReturnLabel:
      if (!nest.empty()) nest.back().returnLabel = vars::resolveParam(ctx, params);
      break;
    case LineKind::EndWhile: endWhileLine(); break;
    case LineKind::While: whileLine(params); break;
    case LineKind::Goto: gotoLine(params); break;
    case LineKind::Until: untilLine(params); break;
    case LineKind::If: runIf(li); break;
    case LineKind::Else: elseReached(); break;
    case LineKind::Gosub: gosub(params); break;
    case LineKind::End: endReached(params); break;
    case LineKind::Srt: srtReached(params); break;
    case LineKind::LabelToVar:
    case LineKind::ExportHex:
      if (li.commas < 1) {
        missingParameters(ctx);
      } else if (li.kind == LineKind::LabelToVar) {
        labelToVar(params);
      } else {
        exportHex(params);
      }
      break;
    case LineKind::VBScriptBlock:
      if (!commandAvailable(ctx.rt, li)) notAvailable(ctx, li.keyword());
      vbscriptBlock();  // without a host the block is passed over all the same
      break;
    case LineKind::VBScriptCall:
      vbscriptCall(li.refined, params);
      break;
    case LineKind::DefineDialog:
      callNamed(ctx, "cxDefineDialog", li.keyword(), params);
      break;
    case LineKind::ResetDialog:
      callNamed(ctx, "ResetDialogAction", li.keyword(), params);
      break;
    case LineKind::Handler:
      if (li.command) {
        callHandler(li);
      } else {
        notAvailable(ctx, li.keyword());
      }
      break;
  }
}

void Run::callHandler(LineInfo& li) {
  const CommandInfo& info = *li.command;
  if (li.commas < info.minParams - 1) {
    performError(ctx, u"Missing parameters in function call (minimum of " + toDecimal(info.minParams) + u" expected)");
    return;
  }
  if (!li.handlerLooked) {
    li.handler = ctx.rt.handlers ? ctx.rt.handlers->find(info.handler) : nullptr;
    li.handlerLooked = true;
  }
  if (!li.handler) {
    notAvailable(ctx, li.keyword());
    return;
  }
  // The parameter text of a line is the same every time it runs: protected once.
  if (!li.paramsProtected) {
    li.protectedParams = vars::protectBraceCommas(li.params());
    li.paramsProtected = true;
  }
  if (li.letLine) {
    if (!li.let) li.let = std::make_shared<vars::LetPlan>(li.protectedParams);
    runGuarded(ctx, [&] { li.let->run(ctx); });
  } else {
    runGuarded(ctx, [&] { li.handler(ctx, li.protectedParams); });
  }
}

}  // namespace cx::interp
