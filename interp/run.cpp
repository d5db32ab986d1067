#include "interp/run.h"

#include "core/errors.h"
#include "core/secret_mask.h"
#include "interp/command_table.h"
#include "interp/comments.h"
#include "interp/handlers.h"
#include "interp/errors.h"
#include "interp/line_anatomy.h"
#include "interp/log.h"
#include "interp/script_text.h"
#include "interp/wait.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"
#include "vars/system_vars.h"
#include "vars/text_scan.h"

namespace cx::interp {

namespace {

bool beginsWithLineComment(uview line) {
  uview s = skipLeadingBlanks(line);
  return s.size() >= 2 && s[0] == u'/' && s[1] == u'/';
}

}  // namespace

ustr Interpreter::run(RunRequest& req) {
  // A full run owns a context of its own; nested runs (event handlers) share the caller's.
  std::unique_ptr<RunContext> owned;
  RunContext* ctxp = req.context;
  if (!req.nested || !ctxp) {
    owned = std::make_unique<RunContext>(rt_);
    ctxp = owned.get();
  }
  RunContext& ctx = *ctxp;
  const bool full = !req.nested;
  auto& os = rt_.os;

  // A nested run (an event handler) shares the stop request of the run it serves: an Exit in a handler
  // ends that run too, so only a full run starts with it clear.
  if (full) ctx.stopRequest = false;
  const bool outerNested = ctx.nestedRun;
  ctx.nestedRun = req.nested;
  if (ctx.vars.global().empty()) vars::putGlobal(ctx, u"_LINE_NUM", u"0");

  // The host prepares a full run before loading (the desktop wake) and undoes it on every way out.
  struct FullRunScope {
    HostEvents* host;
    ~FullRunScope() {
      if (host) host->fullRunLeft();
    }
  } fullScope{full ? rt_.host : nullptr};
  if (fullScope.host) fullScope.host->fullRunEntered();

  Run run(ctx, req);
  switch (req.source) {
    case RunRequest::Source::StoredScript:
      run.lines = linesFromBytes(req.storedBytes);
      if (full) ctx.scriptName = rt_.exePath;
      break;
    case RunRequest::Source::Text:
      run.lines = splitLines(req.text);
      break;
    case RunRequest::Source::Lines:
      run.lines = std::move(req.lineList);
      break;
    case RunRequest::Source::File: {
      auto bytes = os.files->readAll(req.path);
      if (!bytes) {
        messageDlg(ctx, u"Error Attempting to open : " + req.path, platform::mkWarning, platform::mbOK);
        return ustr();
      }
      run.lines = linesFromBytes(*bytes);
      if (full) ctx.scriptName = req.path;
      break;
    }
  }

  // Only the top-level run starts with a clear stop flag: a Macro started after a stop request must
  // not lose it.
  if (req.topLevel) rt_.stopFlag = false;
  rt_.pauseFlag = false;
  if (full) {
    ctx.startTime = os.clock->now();
    ctx.startMs = os.clock->monotonicMs();
    const bool stored = req.source == RunRequest::Source::StoredScript;
    vars::doVarAssigns(ctx, stored, req.source == RunRequest::Source::File ? req.path : ustr(), req.params);
    ctx.logFileName = req.logFileName;
    ctx.logLevel = req.logLevel;
    bool hasLog = false;
    ustr logFile = vars::resolveParamFound(ctx, u"LOGFILE", hasLog);
    if (hasLog) {
      ctx.logFileName = logFile;
      if (!equalsNoCaseAscii(logFile, u"\\DEV\\NUL")) ctx.logLevel = u"3";
    }
  }

  // The start and finish lines name the stored executable or the script file.
  const bool logRun = ctx.logLevel != u"0" &&
                      (req.source == RunRequest::Source::StoredScript || vars::resolveParam(ctx, u"%_WRITE_LOG_FILE%") != u"0");
  const ustr what = req.source == RunRequest::Source::StoredScript ? u" : " + rt_.exePath
                    : req.source == RunRequest::Source::File       ? u" : " + req.path
                                                                    : ustr();
  if (full && rt_.extensions) rt_.extensions->runStarted(ctx);
  if (logRun) writeLogLine(ctx, u"Started Macro" + what);
  if (req.topLevel && rt_.host) rt_.host->topLevelRunStarted();

  Run* outer = ctx.currentRun;
  ctx.currentRun = &run;
  if (!req.startSub.empty()) run.gosub(req.startSub, false);
  run.cycle();
  ctx.currentRun = outer;
  if (!full) ctx.nestedRun = outerNested;

  if (full && rt_.extensions) rt_.extensions->runEnded(ctx);
  // Resources of the run (dialogs still open, ...) go with it.
  if (full) ctx.resources.clear();
  if (full && rt_.host) rt_.host->fullRunFinished();
  if (logRun) writeLogLine(ctx, u"Finished Macro" + what);
  if (full) closeLog(ctx);
  ustr result = vars::resolveParam(ctx, u"%MACRO_RESULT%");
  if (owned) last_ = std::move(owned);
  return result;
}

void Run::cycle() {
  Runtime& rt = ctx.rt;
  auto& os = rt.os;
  while (pos < lines.size() && !rt.stopFlag) {
    os.pump->lineTick();
    if (rt.pauseFlag && rt.host) rt.host->pauseCheck(ctx.logFileName);

    const size_t index = pos;
    ++pos;
    if (!ctx.includes.empty()) {
      const IncludeEntry& top = ctx.includes.back();
      if (pos - top.start > top.count) ctx.includes.pop_back();
    }
    ctx.lineNo = static_cast<int>(pos);
    if (rt.stopFlag) break;

    LineState st;
    bool endRun = false;
    runGuarded(ctx, [&] { endRun = runLine(index, st); });
    if (endRun) break;
    runGuarded(ctx, [&] { afterLine(); });
    runGuarded(ctx, [&] {
      if (st.logging && st.line)
        writeLogLine(ctx, u"  END: " + toDecimal(int64_t(ctx.lineNo)) + u": " +
                              maskLineSecrets((skipLeadingBlanks(vars::resolveParam(ctx, *st.line)))));
      if (ctx.logLevel != u"0" && vars::resolveParam(ctx, u"%_DUMP_VARS%") == u"1") writeVariableDump(ctx);
    });
  }
}

// One line: its log line, the step delay, comments, Include and Exit, then the dispatcher. Returns true
// when the run ends before the line is dispatched.
bool Run::runLine(size_t index, LineState& st) {
  Runtime& rt = ctx.rt;
  st.logging = ctx.logLevel == u"3" && lineLoggingOn(ctx);
  if (st.logging)
    writeLogLine(ctx, u"START: " + toDecimal(int64_t(pos)) + u": " +
                          maskLineSecrets((skipLeadingBlanks(vars::resolveParam(ctx, lines[index])))));

  // STEP_DELAY is read as a bare name: one look-up when it is set and names are not explicit.
  static const vars::NameKey kStepDelay(u"STEP_DELAY");
  const ustr* stepDelay =
      vars::fixedHolds(ctx.vars, vars::frVarExplicit, u'1') ? nullptr : vars::findVariable(ctx, kStepDelay, stepDelayMemo_);
  ustr fromCommandLine;
  if (!stepDelay && rt.arguments.size() > rt.firstArgIndex + 1 && vars::commandLineValue(ctx, u"STEP_DELAY", fromCommandLine))
    stepDelay = &fromCommandLine;
  int32_t delay = stepDelay ? vars::MyStrToInt(*stepDelay) : 0;
  if (delay != 0) {
    CXWait(ctx, delay);
    // A stop requested during the delay stops before the line runs.
    if (rt.stopFlag) return true;
  }

  retired_.clear();            // facts of lines replaced while the previous line ran
  LineInfo& li = info(index);  // stays valid for this line even when Include replaces the lines
  const Code raw = li.raw;
  const Code code = li.refined;
  const ustr& line = li.stripped;
  st.line = &line;
  if (li.opensBlock) pos = skipBlockForward(lines, index);
  if (raw[0] == u'/' && raw[1] == u'/') {
    // Consecutive "//" lines are passed over in one step, but never the last line of the script.
    while (pos + 1 < lines.size() && beginsWithLineComment(lines[pos])) ++pos;
  }

  if (raw.is(u"INC")) include(line);
  if (code.is(u"EXI")) {
    uview p = splitLine(line).params;
    rt.exitCode = vars::MyStrToInt(vars::resolveParam(ctx, p));
    ctx.stopRequest = true;
  }
  if (ctx.stopRequest) return true;

  if (rt.extensions) rt.extensions->offerLine(ctx, line);
  dispatch(li);
  return false;
}

// After a line: a reported error calls the ONERROR subroutine.
void Run::afterLine() {
  if (!ctx.errorFlag) return;
  ctx.errorFlag = 0;
  if (vars::switchDefined(ctx, u"%ONERROR%")) gosub(vars::resolveParam(ctx, u"%ONERROR%"), false);
}

void ExecProcByName(RunContext& ctx, std::string_view handlerName, uview params) {
  Handler h = ctx.rt.handlers ? ctx.rt.handlers->find(handlerName) : nullptr;
  if (h) ExecHandler(ctx, h, params);
}

void ExecHandler(RunContext& ctx, Handler h, uview params) {
  runGuarded(ctx, [&] { h(ctx, vars::protectBraceCommas(params)); });
}

}  // namespace cx::interp
