// Downloads: the browser saves them into the folder the script names and reports their start and
// end, which the wait reads.
#include "browser/browser_handlers.h"
#include "browser/browser_params.h"
#include "browser/browser_paths.h"
#include "browser/browser_run.h"

namespace cx::browser {

namespace {

void cxIEOnDownload(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  run.downloadsOn = a.number(0) == 1;
  run.downloadFolder = a.text(1);
  if (run.client.connected()) applyDownloadSetting(ctx, run);
  storeNumber(ctx, a.name(2), 0);
}

// The file-name part of a name a script gives, letter case ignored as Windows does.
bool sameFileName(uview wanted, uview reported) {
  const size_t cut = wanted.find_last_of(u"\\/");
  if (cut != uview::npos) wanted.remove_prefix(cut + 1);
  return equalsNoCaseAscii(wanted, reported);
}

// Ends when the download of that file has ended (0); 1 when it was cancelled or the run's time-out
// or the stop key came first.
void cxIEWaitFileDownload(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  const ustr file = trim(a.text(0));
  const ustr var = a.name(1);
  BrowserRun& run = browserRun(ctx);
  const uint64_t deadline = deadlineAfter(ctx, run.globTimeout);
  const uview ended = u"END DOWNLOAD:", cancelled = u"CANCELED DOWNLOAD:";
  for (;;) {
    run.client.pump(0);
    for (size_t i = 0; i < run.dldlist.size(); ++i) {
      const uview msg = run.dldlist[i];
      if (run.dldTaken[i]) continue;
      for (const uview prefix : {ended, cancelled}) {
        if (msg.substr(0, prefix.size()) == prefix && sameFileName(file, msg.substr(prefix.size()))) {
          run.dldTaken[i] = true;
          return storeNumber(ctx, var, prefix == ended ? 0 : 1);
        }
      }
    }
    if (!run.client.connected() || !keepWaiting(ctx, deadline)) return storeNumber(ctx, var, 1);
    run.client.pump(20);
  }
}

}  // namespace

void applyDownloadSetting(RunContext& ctx, BrowserRun& run) {
  json params = {{"behavior", run.downloadsOn ? "allow" : "default"}, {"eventsEnabled", true}};
  if (run.downloadsOn) params["downloadPath"] = browserSidePath(run.downloadFolder, run.hostBrowser);
  command(ctx, run, "Browser.setDownloadBehavior", params);
}

std::span<const interp::HandlerEntry> downloadHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxIEOnDownload", cxIEOnDownload},
      {"cxIEWaitFileDownload", cxIEWaitFileDownload},
  };
  return rows;
}

}  // namespace cx::browser
