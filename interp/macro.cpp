// Macro: runs another script file to its end with a context of its own.
#include "core/paths.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::interp {

namespace {

// Each Macro runs its script on the stack of the one that called it: a script that runs itself
// without end would exhaust the stack long before memory.
constexpr int kMaxMacroDepth = 100;

void cxRunMacro(RunContext& ctx, const ustr& params) {
  const ustr text = vars::resolveParam(ctx, params);
  size_t slash = text.find(u'/');
  ustr script = vars::resolveParam(ctx, trim(uview(text).substr(0, slash)));
  ustr parameters = slash == ustr::npos ? u"0" : vars::resolveParam(ctx, uview(text).substr(slash + 1));
  if (script.find(u".scp") == ustr::npos) script = joinPath(extractFileDir(ctx.rt.exePath), script + u".scp");
  if (!ctx.os().files->fileExists(script)) {
    performError(ctx, u"Macro, " + script + u", specified in Macro> command Does Not Exist");
    return;
  }
  if (ctx.rt.macroDepth >= kMaxMacroDepth) {
    performError(ctx, u"Macro, " + script + u", not run: more than " + toDecimal(int64_t(kMaxMacroDepth)) +
                          u" Macro> commands running inside one another");
    return;
  }
  RunRequest req;
  req.source = RunRequest::Source::File;
  req.path = script;
  req.params = parameters;
  req.logFileName = ctx.logFileName;
  req.logLevel = ctx.logLevel;
  struct Nesting {
    int& depth;
    explicit Nesting(int& d) : depth(++d) {}
    ~Nesting() { --depth; }
  } nesting(ctx.rt.macroDepth);
  ustr result = ctx.rt.runner->run(req);
  vars::putVariable(ctx, u"MACRO_RESULT", result == u"%MACRO_RESULT%" ? ustr() : result);
}

}  // namespace

std::span<const HandlerEntry> macroHandlers() {
  static const HandlerEntry rows[] = {
      {"cxRunMacro", cxRunMacro},
  };
  return rows;
}

}  // namespace cx::interp
