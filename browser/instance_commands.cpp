// Browser instances: creating and attaching, navigating, waiting until a page is ready, showing,
// quitting. An instance is a page of the connected browser; its number is its position in the run's
// list, counted from 0 and never reused.
#include "browser/browser_handlers.h"
#include "browser/browser_params.h"
#include "browser/browser_run.h"
#include "browser/page_finder.h"
#include "core/numbers.h"
#include "interp/errors.h"
#include "interp/wait.h"
#include "platform/platform.h"
#include "platform/windows.h"
#include "system/file_support.h"

namespace cx::browser {

namespace {

// Applies pending messages first, so a detach that has arrived already makes the number read as no
// instance.
Instance* instanceArg(RunContext& ctx, BrowserRun& run, const BrowserArgs& a, size_t i) {
  run.client.pump(0);
  return instanceAt(run, a.number(i));
}

// A globTimeout of 0 or less gives a deadline of now, so waits that use it end at their first
// check.
uint64_t globDeadline(RunContext& ctx, BrowserRun& run) { return deadlineAfter(ctx, run.globTimeout); }

void cxIECreate(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  const ustr var = a.name(0);
  BrowserRun& run = browserRun(ctx);
  int number = -1;
  if (ensureBrowser(ctx, run, true)) {
    std::string target;
    // A started browser opens with one page: the first instance takes it.
    if (!run.initialTarget.empty()) target.swap(run.initialTarget);
    if (target.empty()) {
      auto r = command(ctx, run, "Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}});
      if (r && r->contains("targetId")) target = (*r)["targetId"].get<std::string>();
    }
    // completed is false: no load event has been seen for this instance yet.
    if (!target.empty()) number = attachInstance(ctx, run, target, false);
    if (number >= 0) {
      // post sends without waiting for the reply.
      run.client.post("Page.bringToFront", json::object(), run.instances[size_t(number)].sessionId);
    } else if (run.client.connected()) {
      run.lasterror = "The browser did not open a page";
    }
  }
  storeNumber(ctx, var, number);
  // The number is stored before the error is raised, so the variable reads -1.
  if (number < 0) interp::performError(ctx, fromUtf8(run.lasterror));
}

void cxIENavigate(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  const ustr url = a.text(1);
  const ustr var = a.name(2);
  if (!inst) return storeNumber(ctx, var, 1);
  inst->completed = false;
  // Loading from now on, so that the ready test cannot see the old document.
  inst->loading = true;
  // The request itself has the command's own limit when the run's time-out is not positive.
  const uint64_t deadline = globDeadline(ctx, run);
  // When globTimeout is positive, the request shares the wait's deadline; otherwise it gets
  // command's 30 s.
  auto r = command(ctx, run, "Page.navigate", {{"url", toUtf8(trim(url))}}, inst->sessionId,
                   run.globTimeout > 0 ? deadline : 0);
  // No reply at all counts as the error "failed", and the command stores 1.
  const std::string error = r ? r->value("errorText", "") : "failed";
  // With no loaderId in the reply, the flag set above is cleared here, so waitReady tests the
  // current document.
  if (!r || !r->contains("loaderId")) inst->loading = false;
  // An address that turns into a download ends its navigation as aborted: that is not a failure.
  if (!error.empty() && error != "net::ERR_ABORTED") {
    inst->loading = false;
    return storeNumber(ctx, var, 1);
  }
  // waitReady's result is ignored: the variable is 0 even when the page was not ready by the
  // deadline.
  waitReady(ctx, run, *inst, deadline);
  storeNumber(ctx, var, 0);
}

void cxIEWaitDocumentComplete(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  const ustr var = a.name(1);
  // A missing instance stores 0 here, meaning not complete, rather than the 1 that other commands
  // store on failure.
  if (!inst) return storeNumber(ctx, var, 0);
  const uint64_t deadline = globDeadline(ctx, run);
  while (!inst->completed && run.client.connected() && keepWaiting(ctx, deadline)) run.client.pump(20);
  storeNumber(ctx, var, inst->completed ? 1 : 0);
}

void cxIEWait(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  const ustr arg = trim(a.text(0));
  double n = 0;
  // An argument that is not a plain number is taken as an address to wait for. "3" waits on
  // instance 3, while "example.com" goes to waitForAddress.
  if (!isPlainNumber(arg, n)) return waitForAddress(ctx, run, arg);
  if (Instance* inst = instanceArg(ctx, run, a, 0)) waitReady(ctx, run, *inst, globDeadline(ctx, run));
}

void cxIEWaitIETimeout(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  const int64_t seconds = a.number(1);
  const int64_t delay = a.number(2);
  const ustr var = a.name(3);
  // Seconds become milliseconds. With 0 or fewer seconds the deadline has already come, and
  // waitReady still tries once.
  const bool ready = inst && waitReady(ctx, run, *inst, deadlineAfter(ctx, seconds * 1000));
  // The extra delay, in seconds, applies only after a page turned out ready.
  if (ready && delay > 0) interp::CXWait(ctx, delay * 1000);
  storeNumber(ctx, var, ready ? 0 : 1);
}

// Moves through the page's history by one step; false when there is no such entry.
bool historyStep(RunContext& ctx, BrowserRun& run, Instance& inst, int step) {
  auto h = command(ctx, run, "Page.getNavigationHistory", json::object(), inst.sessionId);
  if (!h || !h->contains("entries")) return false;
  // For example, currentIndex 2 with step -1 gives entry 1; going back from index 0 gives -1 and
  // returns false.
  const int64_t at = h->value("currentIndex", int64_t(0)) + step;
  const json& entries = (*h)["entries"];
  if (at < 0 || at >= int64_t(entries.size())) return false;
  // Cleared before navigating, so a later document-complete wait needs a new load event.
  inst.completed = false;
  // True once the command is accepted, not once the page has loaded.
  return command(ctx, run, "Page.navigateToHistoryEntry", {{"entryId", entries[size_t(at)].value("id", 0)}},
                 inst.sessionId)
      .has_value();
}

void historyCommand(RunContext& ctx, const ustr& params, int step) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  storeNumber(ctx, a.name(1), inst && historyStep(ctx, run, *inst, step) ? 0 : 1);
}

void cxIEGoBack(RunContext& ctx, const ustr& params) { historyCommand(ctx, params, -1); }
void cxIEGoForward(RunContext& ctx, const ustr& params) { historyCommand(ctx, params, 1); }

void cxIERefresh(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  bool ok = false;
  if (inst) {
    inst->completed = false;
    // As with history steps, ok means the reload command was accepted.
    ok = command(ctx, run, "Page.reload", json::object(), inst->sessionId).has_value();
  }
  storeNumber(ctx, a.name(1), ok ? 0 : 1);
}

void cxIEShowIE(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  if (!inst) return;
  // Hiding a browser window is not offered by the protocol: hidden means minimised.
  auto w = command(ctx, run, "Browser.getWindowForTarget", {{"targetId", inst->targetId}});
  if (!w || !w->contains("windowId")) return;
  const bool visible = a.number(1) != 0;
  command(ctx, run, "Browser.setWindowBounds",
          {{"windowId", (*w)["windowId"]}, {"bounds", {{"windowState", visible ? "normal" : "minimized"}}}});
  if (visible) run.client.post("Page.bringToFront", json::object(), inst->sessionId);
}

void cxIESetTimeout(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  // Seconds to milliseconds; 0 or a negative value makes every wait that uses it end at its first
  // check.
  browserRun(ctx).globTimeout = a.number(0) * 1000;
  storeNumber(ctx, a.name(1), 0);
}

std::optional<json> targetInfo(RunContext& ctx, BrowserRun& run, const Instance& inst) {
  auto r = command(ctx, run, "Target.getTargetInfo", {{"targetId", inst.targetId}});
  if (!r || !r->contains("targetInfo")) return std::nullopt;
  return (*r)["targetInfo"];
}

void cxIEGetURL(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  std::string url;
  if (inst)
    if (auto info = targetInfo(ctx, run, *inst)) url = info->value("url", "");
  system::storeResult(ctx, a.name(1), fromUtf8(url));
}

// The browser's top-level window that shows the page: its title begins with the page's title.
platform::WindowHandle pageWindow(RunContext& ctx, BrowserRun& run, const Instance& inst) {
  platform::WindowSystem* ws = ctx.os().windows;
  // 0 when there is no window system to search.
  if (!ws || !ws->supported()) return 0;
  auto info = targetInfo(ctx, run, inst);
  if (!info) return 0;
  const ustr title = fromUtf8(info->value("title", ""));
  for (platform::WindowHandle h : ws->topLevelWindows()) {
    if (!ws->isVisible(h) || !startsWithNoCaseAscii(ws->className(h), u"Chrome_WidgetWin")) continue;
    // For a started browser, windows of other processes are skipped; for an attached one, any
    // process matches.
    if (run.pid && ctx.os().processes && ctx.os().processes->windowProcess(h) != run.pid) continue;
    // The first window whose title starts with the page's title wins, so an empty page title
    // matches the first candidate.
    if (ws->title(h).rfind(title, 0) == 0) return h;
  }
  return 0;
}

void cxIEGetHWND(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  storeNumber(ctx, a.name(1), inst ? int64_t(pageWindow(ctx, run, *inst)) : 0);
}

void cxIEGetFromURL(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  const ustr piece = a.text(0);
  const ustr var = a.name(1);
  BrowserRun& run = browserRun(ctx);
  int number = -1;
  // mayStart is false: only a connected browser or the one at BROWSER_PORT is used, never a new
  // one.
  if (ensureBrowser(ctx, run, false)) {
    const auto pages = pagesByAddress(ctx, run, piece);
    // Only the first matching page is attached.
    if (!pages.empty()) number = attachInstance(ctx, run, pages.front(), false);
  }
  storeNumber(ctx, var, number);
}

void cxIEWaitNewIE(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  const ustr var = a.name(0);
  BrowserRun& run = browserRun(ctx);
  int number = -1;
  if (ensureBrowser(ctx, run, false)) {
    const uint64_t deadline = globDeadline(ctx, run);
    for (;;) {
      std::string fresh;
      for (const auto& [target, url] : pageTargets(ctx, run)) {
        if (run.priorKnown.count(target)) continue;
        bool tracked = false;
        for (const Instance& inst : run.instances) tracked = tracked || inst.targetId == target;
        // Skips pages open at connection time, pages already held by an instance, and the startup
        // page not yet taken by IECreate.
        if (!tracked && target != run.initialTarget) {
          fresh = target;
          break;
        }
      }
      if (!fresh.empty()) {
        // A new page is counted as complete when it is attached.
        number = attachInstance(ctx, run, fresh, true);
        break;
      }
      if (!run.client.connected() || !keepWaiting(ctx, deadline)) break;
      // Waits up to 100 ms for messages between polls of the page list.
      run.client.pump(100);
    }
  }
  storeNumber(ctx, var, number);
}

void cxIEQuit(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(ctx, run, a, 0);
  const ustr var = a.name(1);
  if (!inst) return storeNumber(ctx, var, 1);
  const bool ok = command(ctx, run, "Target.closeTarget", {{"targetId", inst->targetId}}).has_value();
  // Tracking is cleared even when the close fails, so this number never names an instance again.
  inst->targetId.clear();
  inst->sessionId.clear();
  inst->completed = true;
  storeNumber(ctx, var, ok ? 0 : 1);
}

}  // namespace

// Maps each script command name to its handler; the static table lives as long as the program.
std::span<const interp::HandlerEntry> instanceHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxIECreate", cxIECreate},
      {"cxIENavigate", cxIENavigate},
      {"cxIEWaitDocumentComplete", cxIEWaitDocumentComplete},
      {"cxIEWait", cxIEWait},
      {"cxIEWaitIETimeout", cxIEWaitIETimeout},
      {"cxIEGoBack", cxIEGoBack},
      {"cxIEGoForward", cxIEGoForward},
      {"cxIERefresh", cxIERefresh},
      {"cxIEShowIE", cxIEShowIE},
      {"cxIESetTimeout", cxIESetTimeout},
      {"cxIEGetURL", cxIEGetURL},
      {"cxIEGetHWND", cxIEGetHWND},
      {"cxIEGetFromURL", cxIEGetFromURL},
      {"cxIEWaitNewIE", cxIEWaitNewIE},
      {"cxIEQuit", cxIEQuit},
  };
  return rows;
}

}  // namespace cx::browser
