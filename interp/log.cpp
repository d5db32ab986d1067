#include "interp/log.h"

#include <algorithm>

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
      if (!f) return;
      ctx.openLog = std::make_shared<LogFile>();
      ctx.openLog->file = std::move(f);
    }
    ctx.openLog->file->write(bytes);
    return;
  }
  if (auto f = ctx.os().files->openAppend(ctx.logFileName)) f->write(bytes);
}

ustr maskSecrets(uview line) {
  static constexpr uview kMask = u"********";
  ustr out(line);
  for (size_t from = out.find(u"://"); from != ustr::npos; from = out.find(u"://", from)) {
    const size_t start = from + 3;
    size_t end = out.find_first_of(u"/?# \t,", start);
    if (end == ustr::npos) end = out.size();
    const size_t at = out.rfind(u'@', end);
    const size_t colon = out.find(u':', start);
    if (at != ustr::npos && at >= start && colon < at) out.replace(colon + 1, at - colon - 1, kMask);
    from = start;
  }
  // FTP commands and RetrievePOP3 take the password as their third parameter.
  const size_t begin = out.size() - trimLeftView(out).size();
  const uview keyword = uview(out).substr(begin);
  if (startsWithNoCaseAscii(keyword, u"FTP") || startsWithNoCaseAscii(keyword, u"RET")) {
    size_t pos = out.find(u'>', begin);
    for (int comma = 0; comma < 2 && pos != ustr::npos; ++comma) pos = out.find(u',', pos + 1);
    if (pos != ustr::npos) {
      const size_t end = std::min(out.find(u',', pos + 1), out.size());
      out.replace(pos + 1, end - pos - 1, kMask);
    }
  }
  return out;
}

namespace {
bool secretName(uview name) { return findNoCaseAscii(name, u"PASSWORD") != uview::npos; }
}  // namespace

void writeVariableDump(RunContext& ctx) {
  writeLogLine(ctx, u"*** START VARIABLES ***");
  const auto& scopes = ctx.vars.scopes();
  for (size_t s = scopes.size(); s-- > 0;) {
    const auto& records = scopes[s].records();
    for (size_t i = records.size(); i-- > 0;)
      writeLogLine(ctx, records[i].name + u"=" +
                            (secretName(records[i].name) ? u"********"
                                                         : maskSecrets(maskConnectionSecrets(records[i].value))));
  }
  writeLogLine(ctx, u"*** END VARIABLES ***");
}

void closeLog(RunContext& ctx) { ctx.openLog.reset(); }

bool lineLoggingOn(RunContext& ctx) {
  return ctx.logLevel == u"3" && vars::resolveParam(ctx, u"%_WRITE_LOG_FILE%") != u"0";
}

}  // namespace cx::interp
