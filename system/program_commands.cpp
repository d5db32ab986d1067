// Starting programs and documents, waiting for the desktop to settle, shutting down, DDE
// conversations and the file-system redirection of 32-bit programs on 64-bit Windows.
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
using platform::ProcessFeature;
using vars::resolveParam;

// Either the run-wide stop flag or this context's own stop request ends any wait below.
bool stopping(RunContext& ctx) {
  return ctx.rt.stopFlag || ctx.stopRequest;
}

// The pumping wait of a shell start: the program stays responsive and the stop key ends the wait.
bool keepWaiting(RunContext& ctx) {
  // Pumping first keeps the program's windows answering during a long start; returning false tells
  // the start to stop waiting, and the 1 ms sleep keeps the loop from spinning.
  ctx.os().pump->pumpAll();
  if (stopping(ctx)) return false;
  ctx.os().clock->sleepMs(1);
  return true;
}

int showStateOf(RunContext& ctx) {
  // An undefined switch, text that is not an integer, or a value outside ssHidden to ssMaximized
  // all give ssNormal, so the start never gets an out-of-range show state.
  if (!vars::switchDefined(ctx, u"%RP_WINDOWMODE%")) return platform::ssNormal;
  int32_t mode = 0;
  if (!vars::tryStrToInt(resolveParam(ctx, u"%RP_WINDOWMODE%"), mode)) return platform::ssNormal;
  return mode >= platform::ssHidden && mode <= platform::ssMaximized ? mode : platform::ssNormal;
}

// E.g. error 2 with message "File not found. " gives " (2:File not found.)"; cxRunProgram counts
// on the closing parenthesis being the last character.
ustr errorDetail(const platform::StartOutcome& r) {
  return u" (" + toDecimalUnsigned(r.error) + u":" + trim(r.message) + u")";
}

// A shell start that failed: the system's own error box is not shown, so the failure goes through the
// script's error reporting.
void reportShellFailure(RunContext& ctx, uview file, const platform::StartOutcome& r) {
  interp::performError(ctx, u"Error Executing " + ustr(file) + errorDetail(r));
}

// The elevated start of Run: the command split into program and parameters as a user would type it.
void runElevated(RunContext& ctx, platform::Processes& procs, const ustr& line) {
  if (!procs.supports(ProcessFeature::Elevation)) {
    interp::reportUnsupported(ctx, u"Elevated start");
    return;
  }
  platform::ShellStart req;
  size_t cut = ustr::npos;
  // A quoted program ends at its closing quote, which stays part of the file name; with no closing
  // quote the whole line is the file.
  if (!line.empty() && line[0] == u'"') {
    const size_t close = line.find(u'"', 1);
    cut = close == ustr::npos ? line.size() : close + 1;
  } else if (!ctx.os().files->fileExists(line)) {
    cut = line.find(u' ');
  }
  req.file = cut == ustr::npos ? line : line.substr(0, cut);
  // E.g. "notepad a.txt" with no file of that whole name gives file "notepad" and parameters
  // "a.txt", the blank after the cut trimmed.
  req.parameters = cut == ustr::npos ? ustr() : trimLeft(uview(line).substr(cut));
  req.show = showStateOf(ctx);
  req.elevate = true;
  std::function<bool()> wait;
  // Only an RP_WAIT of exactly "1" supplies a wait function here; any other value leaves it empty.
  if (resolveParam(ctx, u"%RP_WAIT%") == u"1") wait = [&ctx] { return keepWaiting(ctx); };
  if (req.file.empty()) return;
  const platform::StartOutcome r = procs.shellStart(req, wait);
  if (!r.started) reportShellFailure(ctx, req.file, r);
}

void cxRunProgram(RunContext& ctx, const ustr& params) {
  platform::Processes& procs = processes(ctx);
  const ustr line = resolveParam(ctx, params);
  // The elevated path reads neither RP_WIN64PROCESS nor RP_DISPLAYERROR and sets no RP_RESULT.
  if (resolveParam(ctx, u"%RP_ADMIN%") == u"1") {
    runElevated(ctx, procs, line);
    return;
  }
  const ustr waitText = resolveParam(ctx, u"%RP_WAIT%");
  // "1" waits for the program to end, "2" until it is ready for input, anything else not at all.
  const platform::StartWait wait = waitText == u"1"   ? platform::StartWait::End
                                   : waitText == u"2" ? platform::StartWait::InputIdle
                                                      : platform::StartWait::None;
  const bool bypass = resolveParam(ctx, u"%RP_WIN64PROCESS%") == u"1";
  // Redirection is off only around this one start and reverted right after it, whatever the
  // outcome; RP_WIN64PROCESS is reset to 0 so the bypass covers a single start.
  if (bypass) procs.disableRedirection();
  const platform::StartOutcome r = procs.start(line, showStateOf(ctx), wait, [&ctx] { return keepWaiting(ctx); });
  if (bypass) {
    procs.revertRedirection();
    vars::putVariable(ctx, u"RP_WIN64PROCESS", u"0");
  }
  // RP_RESULT holds the exit code on success, "-1" when errors are silenced, and "-1:" plus the
  // system error number otherwise.
  if (r.started) {
    vars::putVariable(ctx, u"RP_RESULT", toDecimal(r.exitCode));
    return;
  }
  if (resolveParam(ctx, u"%RP_DISPLAYERROR%") == u"0") {
    vars::putVariable(ctx, u"RP_RESULT", u"-1");
    return;
  }
  vars::putVariable(ctx, u"RP_RESULT", u"-1:" + toDecimalUnsigned(r.error));
  ustr message = u"Error Executing " + line + errorDetail(r);
  if (procs.isWow64()) {
    // Drops the closing parenthesis left by errorDetail so the advice goes inside it before it is
    // closed again.
    message.pop_back();
    message +=
        u"). On Win64 if trying to run a 64 bit system process try bypassing file system redirection with "
        u"RP_WIN64PROCESS or referring to SYS_NATIVE.";
  }
  interp::performError(ctx, message);
}

// File and parameters are split at the last comma, so a file name may hold commas.
void cxExecuteFile(RunContext& ctx, const ustr& params) {
  platform::Processes& procs = processes(ctx);
  // With no comma, substr(0, npos) takes the whole text as the file and the parameters stay empty;
  // "a,b.exe,/x" gives file "a,b.exe" and parameters "/x".
  const size_t comma = params.rfind(u',');
  platform::ShellStart req;
  req.file = resolveParam(ctx, uview(params).substr(0, comma));
  if (comma != ustr::npos) req.parameters = resolveParam(ctx, uview(params).substr(comma + 1));
  if (req.file.empty()) return;
  const platform::StartOutcome r = procs.shellStart(req, nullptr);
  if (!r.started) reportShellFailure(ctx, req.file, r);
}

// Waits until the user interface has been quiet for a while: flag "1" two ticks of the idle timer
// without input, any other flag ten ticks without input or painting.
void cxWaitReady(RunContext& ctx, const ustr& params) {
  const bool inputOnly = resolveParam(ctx, params) == u"1";
  platform::Processes& procs = processes(ctx);
  interp::HostEvents* host = ctx.rt.host;
  // Without a host, or when the foreground input cannot be attached, the command does nothing.
  if (!host || !procs.attachForegroundInput()) return;
  // The tray animation stays held for the whole wait and is released, with the input attachment,
  // on both ways out of the loop.
  host->holdTrayAnimation(true);
  for (;;) {
    ctx.os().pump->pumpAll();
    if (inputOnly ? host->idleTicks(0) >= 2 : host->idleTicks(1) >= 10) break;
    if (stopping(ctx)) break;
    ctx.os().clock->sleepMs(1);
  }
  host->holdTrayAnimation(false);
  procs.detachForegroundInput();
}

void ShutDownWindows(RunContext& ctx, const ustr& params) {
  const int32_t mode = vars::MyStrToInt(resolveParam(ctx, params));
  platform::Processes& procs = processes(ctx);
  if (!procs.supports(ProcessFeature::Shutdown)) {
    interp::reportUnsupported(ctx, u"Shutdown");
    return;
  }
  // The script is asked to stop before the privilege and exit calls, so it stops even when the
  // privilege cannot be gained.
  ctx.rt.requestStop();
  if (!procs.enableShutdownPrivilege()) {
    interp::performError(ctx, u"Unable to modify security rights for shutdown privileges.");
    return;
  }
  constexpr unsigned kLogoff = 0, kShutdown = 1, kReboot = 2, kForce = 4;
  unsigned flags = kLogoff;
  // Mode 0 shuts down, 1 reboots, 3 and 4 force those, 5 forces a logoff; 2 and any other value
  // give a plain logoff (flags 0). E.g. mode 4 gives 2 | 4 = 6.
  switch (mode) {
    case 0:
      flags = kShutdown;
      break;
    case 1:
      flags = kReboot;
      break;
    case 3:
      flags = kShutdown | kForce;
      break;
    case 4:
      flags = kReboot | kForce;
      break;
    case 5:
      flags = kLogoff | kForce;
      break;
    default:
      break;
  }
  procs.exitWindows(flags);
}

void cxDDERequest(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr service = resolveParam(ctx, vars::takeParam(rest));
  const ustr topic = resolveParam(ctx, vars::takeParam(rest));
  const ustr item = resolveParam(ctx, vars::takeParam(rest));
  const ustr var = vars::takeParam(rest);
  resolveParam(ctx, rest);  // the fifth part is read and has no effect
  platform::Processes& procs = processes(ctx);
  if (!procs.supports(ProcessFeature::Dde)) {
    // The variable gets DDE_SERVICE_INVALID before the report, so the script sees the same value
    // as when no conversation starts.
    vars::putVariable(ctx, var, u"DDE_SERVICE_INVALID");
    interp::reportUnsupported(ctx, u"DDE");
    return;
  }
  ustr text;
  const platform::DdeStatus status = procs.ddeRequest(service, topic, item, text);
  // Only NoConversation maps to the marker; any other status stores whatever text the request
  // returned, possibly empty.
  vars::putVariable(ctx, var, status == platform::DdeStatus::NoConversation ? ustr(u"DDE_SERVICE_INVALID") : text);
}

void cxDDEPoke(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr service = resolveParam(ctx, vars::takeParam(rest));
  const ustr topic = resolveParam(ctx, vars::takeParam(rest));
  const ustr item = resolveParam(ctx, vars::takeParam(rest));
  const ustr data = resolveParam(ctx, rest);
  platform::Processes& procs = processes(ctx);
  if (!procs.supports(ProcessFeature::Dde)) {
    interp::reportUnsupported(ctx, u"DDE");
    return;
  }
  procs.ddePoke(service, topic, item, data);  // a failed poke is not reported
}

// Shared by the two redirection commands: both report the feature as unsupported and change
// nothing when the service lacks it.
void redirection(RunContext& ctx, bool disable) {
  platform::Processes& procs = processes(ctx);
  if (!procs.supports(ProcessFeature::Redirection)) {
    interp::reportUnsupported(ctx, u"File-system redirection");
    return;
  }
  if (disable)
    procs.disableRedirection();
  else
    procs.revertRedirection();
}

void cxDisableFileSystemRedirection(RunContext& ctx, const ustr&) {
  redirection(ctx, true);
}
void cxEnableFileSystemRedirection(RunContext& ctx, const ustr&) {
  redirection(ctx, false);
}

}  // namespace

std::span<const interp::HandlerEntry> programHandlers() {
  // Each row ties a script command name to its handler; the static array keeps the returned span
  // valid for the program's life.
  static const interp::HandlerEntry rows[] = {
      {"cxRunProgram", cxRunProgram},
      {"cxExecuteFile", cxExecuteFile},
      {"cxWaitReady", cxWaitReady},
      {"ShutDownWindows", ShutDownWindows},
      {"cxDDERequest", cxDDERequest},
      {"cxDDEPoke", cxDDEPoke},
      {"cxDisableFileSystemRedirection", cxDisableFileSystemRedirection},
      {"cxEnableFileSystemRedirection", cxEnableFileSystemRedirection},
  };
  return rows;
}

}  // namespace cx::system
