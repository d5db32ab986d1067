// Processes by name: the test, the list of identifiers, ending them, waiting for them; the process
// behind a window.
#include <cmath>

#include "core/numbers.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "system/process_handlers.h"
#include "system/process_support.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::system {

namespace {

using interp::RunContext;
using vars::afterFirstComma;
using vars::beforeFirstComma;
using vars::resolveParam;

void cxProcessExists(RunContext& ctx, const ustr& params) {
  const ustr name = resolveParam(ctx, beforeFirstComma(params));
  const bool found = !ProcessIdsByName(processes(ctx), name).empty();
  vars::putVariable(ctx, afterFirstComma(params), found ? u"True" : u"False");
}

// var_1 ... var_n and var_COUNT; nothing at all when no process matches.
void cxGetProcessIDs(RunContext& ctx, const ustr& params) {
  const ustr name = resolveParam(ctx, beforeFirstComma(params));
  const ustr var(afterFirstComma(params));
  const auto ids = ProcessIdsByName(processes(ctx), name);
  if (ids.empty()) return;
  const vars::ArrayMember member{var};
  for (size_t k = 0; k < ids.size(); ++k)
    vars::putVariable(ctx, var + u"_" + toDecimalUnsigned(k + 1), toDecimalUnsigned(ids[k]), &member);
  vars::putVariable(ctx, var + u"_COUNT", toDecimalUnsigned(ids.size()), &member);
}

// A parameter that reads as an integer is a process identifier; any other text a process name, and
// every process of that name ends. Nothing is reported.
void cxKillProcess(RunContext& ctx, const ustr& params) {
  const ustr target = resolveParam(ctx, params);
  platform::Processes& procs = processes(ctx);
  vars::IntegerText n;
  if (vars::parseIntegerText(target, n)) {
    // An identifier is a number from 1 to 2^32-1; cutting a larger one to its low bits would end
    // another process.
    if (n.negative || n.magnitude == 0 || n.magnitude > 0xFFFFFFFFull) {
      interp::performError(ctx, u"Invalid process identifier: " + target);
      return;
    }
    procs.terminate(static_cast<platform::ProcessId>(n.magnitude));
    return;
  }
  for (platform::ProcessId pid : ProcessIdsByName(procs, target)) procs.terminate(pid);
}

// Polls the process list every millisecond until a process of the name exists (or no longer
// exists). WFP_RESULT: "TRUE", or "FALSE" when %WFP_TIMEOUT% (seconds) runs out first.
void waitForProcess(RunContext& ctx, const ustr& params, bool untilExists) {
  const ustr name = resolveParam(ctx, params);
  platform::Processes& procs = processes(ctx);
  auto& os = ctx.os();
  double seconds = 0;
  const ustr limit = trim(resolveParam(ctx, u"%WFP_TIMEOUT%"));
  if (!parseDecimal(limit, ctx.rt.decimalSeparator, seconds) && !parseDecimal(limit, u'.', seconds)) seconds = 0;
  const bool timed = seconds > 0;
  const uint64_t deadline =
      timed ? os.clock->monotonicMs() + uint64_t(std::llround(std::min(seconds, 9.0e12) * 1000.0)) : 0;
  vars::putVariable(ctx, u"WFP_RESULT", u"TRUE");
  for (;;) {
    if (ProcessIdsByName(procs, name).empty() != untilExists) return;
    os.pump->pumpAll();
    if (ctx.rt.stopFlag || ctx.stopRequest) return;
    if (timed && os.clock->monotonicMs() >= deadline) {
      vars::putVariable(ctx, u"WFP_RESULT", u"FALSE");
      return;
    }
    os.clock->sleepMs(1);
  }
}

void cxWaitProcExists(RunContext& ctx, const ustr& params) {
  waitForProcess(ctx, params, true);
}
void cxWaitProcTerminated(RunContext& ctx, const ustr& params) {
  waitForProcess(ctx, params, false);
}

// GetWindowProcess: the identifier and the executable of the process that owns a window; 0 and an
// empty name when the window cannot be found.
void cxGetProcId(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr window = resolveParam(ctx, vars::takeParam(rest));
  const ustr idVar = vars::takeParam(rest);
  const ustr exeVar(rest);
  platform::Processes& procs = processes(ctx);
  const platform::WindowHandle handle = desktop::windowFromParam(ctx, window);
  const platform::ProcessId pid = handle ? procs.windowProcess(handle) : 0;
  ustr exe;
  if (pid != 0) {
    exe = procs.executablePath(pid);
    if (exe.empty()) {
      for (const auto& e : procs.list())
        if (e.id == pid) {
          exe = e.executable;
          break;
        }
    }
  }
  vars::putVariable(ctx, idVar, toDecimalUnsigned(pid));
  vars::putVariable(ctx, exeVar, exe);
}

}  // namespace

std::span<const interp::HandlerEntry> processHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxProcessExists", cxProcessExists},
      {"cxGetProcessIDs", cxGetProcessIDs},
      {"cxKillProcess", cxKillProcess},
      {"cxWaitProcExists", cxWaitProcExists},
      {"cxWaitProcTerminated", cxWaitProcTerminated},
      {"cxGetProcId", cxGetProcId},
  };
  return rows;
}

}  // namespace cx::system
