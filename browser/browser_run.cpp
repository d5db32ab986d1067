/*
 * Keeps the run's browser state current and wraps protocol commands in the run's waits.
 * handleEvent turns connection events into instance flags, download messages and finder-session
 * removals. command and evaluate send through the client and wait through keepWaiting, which pumps
 * the program's messages and honours the stop flags and a monotonic deadline. ensureBrowser drops
 * every per-connection session before it reconnects, attachInstance appends a new numbered
 * instance, and waitReady joins the event-driven loading flag with a readyState query.
 */
#include "browser/browser_run.h"

#include "browser/launcher.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::browser {

// Only a browser the run started has a pid, so an attached browser is left running.
BrowserRun::~BrowserRun() {
  if (pid) endStartedBrowser(*this);
}

void BrowserRun::handleEvent(const json& msg) {
  const std::string method = msg.value("method", "");
  const json& params = msg.contains("params") ? msg["params"] : json::object();
  const std::string session = msg.value("sessionId", "");
  // An event without a sessionId, which is a browser-level one, reaches no instance because an
  // empty session never matches. Instances whose session was cleared never match either.
  auto eachInstance = [&](auto&& fn) {
    for (Instance& inst : instances)
      if (!session.empty() && inst.sessionId == session) fn(inst);
  };
  if (method == "Page.loadEventFired") {
    // Only the top document fires this on a page's session; frames do not.
    eachInstance([&](Instance& inst) {
      inst.completed = true;
      inst.loading = false;
      // Set by the load event of any instance; nothing in this file clears it.
      globDocComplete = true;
    });
  } else if (method == "Page.frameStartedLoading" || method == "Page.frameRequestedNavigation" ||
             method == "Page.frameStoppedLoading") {
    const std::string frame = params.value("frameId", "");
    // Starting or requesting a navigation sets the flag; only frameStoppedLoading clears it.
    const bool loading = method != "Page.frameStoppedLoading";
    // The top frame of a page carries the page's own id.
    eachInstance([&](Instance& inst) {
      if (frame == inst.targetId) inst.loading = loading;
    });
  } else if (method == "Browser.downloadWillBegin") {
    const ustr name = fromUtf8(params.value("suggestedFilename", ""));
    // Kept by guid because the end is looked up here by the guid alone.
    downloadNames[params.value("guid", "")] = name;
    dldlist.push_back(u"START DOWNLOAD:" + name);
    // dldTaken grows with every push to dldlist, so index i of one always matches index i of the
    // other.
    dldTaken.push_back(false);
  } else if (method == "Browser.downloadProgress") {
    const std::string state = params.value("state", "");
    if (state == "completed" || state == "canceled") {
      auto it = downloadNames.find(params.value("guid", ""));
      // An end whose guid has no recorded start adds nothing. Erasing the entry also means a
      // second end for the same guid adds no second message.
      if (it != downloadNames.end()) {
        dldlist.push_back((state == "completed" ? u"END DOWNLOAD:" : u"CANCELED DOWNLOAD:") + it->second);
        dldTaken.push_back(false);
        downloadNames.erase(it);
      }
    }
  } else if (method == "Target.detachedFromTarget") {
    // The instance keeps its targetId but loses its session, so instanceAt returns nullptr for it
    // from now on.
    for (Instance& inst : instances)
      if (inst.sessionId == params.value("sessionId", "")) inst.sessionId.clear();
    // erase returns the following element, so the loop stays valid while it removes entries.
    for (auto it = finderSessions.begin(); it != finderSessions.end();)
      it = it->second == params.value("sessionId", "") ? finderSessions.erase(it) : std::next(it);
  }
}

BrowserRun& browserRun(RunContext& ctx) { return ctx.resource<BrowserRun>("browser"); }

bool ensureBrowser(RunContext& ctx, BrowserRun& run, bool mayStart) {
  // A live connection is reused as it stands, and none of the resets below run.
  if (run.client.connected()) return true;
  // A broken connection: start afresh (a started browser that died is cleaned up first).
  if (run.pid) endStartedBrowser(run);
  // Session ids belong to one connection, so they are all dropped before another connection is
  // made.
  run.priorKnown.clear();
  run.finderSessions.clear();
  for (Instance& inst : run.instances) inst.sessionId.clear();
  ustr port;
  bool ok;
  // A non-blank BROWSER_PORT means attach only, even when mayStart is true. A failed attach does
  // not fall back to starting a browser.
  if (vars::settingValue(ctx, u"BROWSER_PORT", port) && !trim(port).empty()) {
    ok = attachBrowser(ctx, run, vars::MyStrToInt(trim(port)));
  } else if (!mayStart) {
    run.lasterror = "No browser is running";
    return false;
  } else {
    ok = startBrowser(ctx, run);
  }
  // Download events are reported only once asked for; the browser's own default stays otherwise.
  if (ok) applyDownloadSetting(ctx, run);
  return ok;
}

// Pumps first, so windows stay responsive even on the last check. Stop requests end the wait
// before the deadline is looked at.
bool keepWaiting(RunContext& ctx, uint64_t deadline) {
  auto& os = ctx.os();
  os.pump->pumpAll();
  if (ctx.rt.stopFlag || ctx.stopRequest) return false;
  return deadline == 0 || os.clock->monotonicMs() < deadline;
}

// A negative ms is clamped to 0, giving a deadline of now that ends the wait at its first check. A
// sum of 0 becomes 1 so it is not read as "no deadline".
uint64_t deadlineAfter(RunContext& ctx, int64_t ms) {
  const uint64_t d = ctx.os().clock->monotonicMs() + uint64_t(std::max<int64_t>(0, ms));
  return d ? d : 1;  // 0 means no deadline
}

std::optional<json> command(RunContext& ctx, BrowserRun& run, const std::string& method, const json& params,
                            const std::string& session, uint64_t deadline) {
  if (!run.client.connected()) return std::nullopt;
  // keepWaiting treats 0 as no limit, so without this default a command could wait for ever.
  if (deadline == 0) deadline = deadlineAfter(ctx, 30000);
  auto reply = run.client.call(method, params, session, [&] { return keepWaiting(ctx, deadline); });
  // An error reply carries "error" instead of "result" and so yields nothing.
  if (!reply || !reply->contains("result")) return std::nullopt;
  return (*reply)["result"];
}

int attachInstance(RunContext& ctx, BrowserRun& run, const std::string& targetId, bool completed) {
  // flatten makes the session's messages travel on this same connection, tagged with their
  // sessionId.
  auto r = command(ctx, run, "Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
  if (!r || !r->contains("sessionId")) return -1;
  Instance inst;
  inst.targetId = targetId;
  inst.sessionId = (*r)["sessionId"].get<std::string>();
  inst.completed = completed;
  // Load events tell when a document is complete.
  if (!command(ctx, run, "Page.enable", json::object(), inst.sessionId)) return -1;
  // A page caught while it navigates still shows its previous document (often the empty first one):
  // it counts as loading until its top frame stops.
  auto info = command(ctx, run, "Target.getTargetInfo", {{"targetId", targetId}});
  auto href = evaluate(ctx, run, inst.sessionId, "location.href");
  // If either query fails, loading stays false and the page counts as showing its document.
  if (info && href && href->is_string() && (*info)["targetInfo"].value("url", "") != href->get<std::string>())
    inst.loading = true;
  run.instances.push_back(inst);
  // Instances are only ever appended, so every number handed out earlier still names the same
  // instance.
  return int(run.instances.size()) - 1;
}

Instance* instanceAt(BrowserRun& run, int64_t number) {
  // Negative numbers are rejected before the cast, so the unsigned comparison cannot wrap.
  if (number < 0 || uint64_t(number) >= run.instances.size()) return nullptr;
  Instance& inst = run.instances[size_t(number)];
  // A quit instance (empty target), a detached one (empty session) and a lost connection all read
  // as no instance.
  if (inst.targetId.empty() || inst.sessionId.empty() || !run.client.connected()) return nullptr;
  return &inst;
}

std::vector<std::pair<std::string, std::string>> pageTargets(RunContext& ctx, BrowserRun& run) {
  std::vector<std::pair<std::string, std::string>> pages;
  auto r = command(ctx, run, "Target.getTargets", json::object());
  if (!r || !r->contains("targetInfos")) return pages;
  // Targets of any other type are skipped.
  for (const json& t : (*r)["targetInfos"])
    if (t.value("type", "") == "page") pages.emplace_back(t.value("targetId", ""), t.value("url", ""));
  return pages;
}

// As a user's action: the page may open windows and start downloads as it would on a click.
std::optional<json> evaluate(RunContext& ctx, BrowserRun& run, const std::string& session, const std::string& expression,
                             uint64_t deadline) {
  // returnByValue makes the result carry a JSON value instead of a reference to a remote object.
  auto r = command(ctx, run, "Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"userGesture", true}}, session, deadline);
  if (!r || r->contains("exceptionDetails") || !r->contains("result")) return std::nullopt;
  const json& value = (*r)["result"];
  // A result without a value, such as undefined, gives a null json rather than nothing. Callers
  // can thus tell a finished evaluation from a failed one.
  return value.contains("value") ? value["value"] : json();
}

bool waitReady(RunContext& ctx, BrowserRun& run, Instance& inst, uint64_t deadline) {
  for (;;) {
    // Applies pending frame events first, so the loading flag is current before it is tested.
    run.client.pump(0);
    if (!inst.loading) {
      // Asked only while not loading, so a "complete" state from the old document is never taken
      // as ready.
      auto state = evaluate(ctx, run, inst.sessionId, "document.readyState", deadline);
      if (state && state->is_string() && (*state == "interactive" || *state == "complete")) return true;
    }
    if (!run.client.connected() || !keepWaiting(ctx, deadline)) return false;
    // Waits up to 5 ms for data before the next round, which again applies events and queries.
    run.client.pump(5);
  }
}

}  // namespace cx::browser
