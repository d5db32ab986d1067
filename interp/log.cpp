/*
 * Appends timestamped lines, converted to the ANSI code page and ending in CRLF, to the run's log
 * file, and writes variable dumps the same way. When the log is kept open, the first write opens
 * the file and keeps it in the context until closeLog resets it. Otherwise every line opens the
 * file for append anew.
 */
#include "interp/log.h"

#include "core/datetime.h"
#include "core/secret_mask.h"
#include "interp/run_context.h"
#include "platform/locale.h"
#include "vars/params.h"

namespace cx::interp {

class LogFile {
 public:
  std::unique_ptr<platform::AppendFile> file;
};

namespace {

ustr timestamp(RunContext& ctx) {
  const double now = ctx.os().clock->now();
  return dateToStr(now, ctx.os().locale->formats()) + u" " + timeStampText(now);
}

}  // namespace

void writeLogLine(RunContext& ctx, uview text) {
  if (ctx.logFileName.empty()) return;
  const std::string bytes = platform::toAnsi(timestamp(ctx) + u" - " + ustr(text) + u"\r\n");
  if (ctx.rt.keepLogOpen()) {
    if (!ctx.openLog) {
      auto f = ctx.os().files->openAppend(ctx.logFileName);
      // A failed open leaves openLog empty, so the next line tries again.
      if (!f) return;
      ctx.openLog = std::make_shared<LogFile>();
      ctx.openLog->file = std::move(f);
    }
    ctx.openLog->file->write(bytes);
    return;
  }
  if (auto f = ctx.os().files->openAppend(ctx.logFileName)) f->write(bytes);
}

void writeVariableDump(RunContext& ctx) {
  writeLogLine(ctx, u"*** START VARIABLES ***");
  const auto& scopes = ctx.vars.scopes();
  for (size_t s = scopes.size(); s-- > 0;) {
    const auto& records = scopes[s].records();
    // Secret-named variables show only the mask; other values have any secrets masked within them.
    for (size_t i = records.size(); i-- > 0;)
      writeLogLine(ctx, records[i].name + u"=" +
                            (isSecretName(records[i].name) ? ustr(kMasked) : maskValueSecrets(records[i].value.text())));
  }
  writeLogLine(ctx, u"*** END VARIABLES ***");
}

void closeLog(RunContext& ctx) { ctx.openLog.reset(); }

bool lineLoggingOn(RunContext& ctx) {
  return ctx.logLevel == u"3" && vars::resolveParam(ctx, u"%_WRITE_LOG_FILE%") != u"0";
}

}  // namespace cx::interp
