// What the instance commands do inside a page: clicking, filling and submitting forms, reading
// elements, tables and text, and element positions, in the top document or in named frames.
#include "browser/browser_handlers.h"
#include "browser/browser_params.h"
#include "browser/browser_run.h"
#include "browser/page_script.h"
#include "interp/errors.h"
#include "platform/platform.h"
#include "system/file_support.h"

namespace cx::browser {

namespace {

// Handles browser messages that have already arrived before the instance number in argument 0 is
// looked up; a null result makes each command store its failure value without asking the page.
Instance* instanceArg(BrowserRun& run, const BrowserArgs& a, size_t i) {
  run.client.pump(0);
  return instanceAt(run, a.number(i));
}

// A result that ends the retries: anything but 0, false or nothing.
bool decisive(const json& r) {
  if (r.is_null()) return false;
  if (r.is_number()) return r.get<double>() != 0;
  // An object counts unless it carries found set to false: pos answers {found:false} with the
  // page's own position while the element is missing, so the retries go on until it appears or
  // time runs out.
  if (r.is_object()) return r.value("found", true);
  return true;
}

// The retried actions: clear the completion flags, wait until ready, then try every 100 ms until the
// action gives a decisive result or the run's time-out has passed. A result obtained after the
// time-out is a failure; the last result is given either way (for positions).
json retried(RunContext& ctx, BrowserRun& run, Instance& inst, const std::string& op, const json& args, bool& ok) {
  run.globDocComplete = false;
  inst.completed = false;
  const uint64_t deadline = deadlineAfter(ctx, run.globTimeout);
  waitReady(ctx, run, inst, deadline);
  json last;
  ok = false;
  while (keepWaiting(ctx, deadline)) {
    auto r = evaluate(ctx, run, inst.sessionId, pageCall(op, args), deadline);
    if (r) last = *r;
    if (r && decisive(*r)) {
      ok = ctx.os().clock->monotonicMs() < deadline;
      break;
    }
    if (!run.client.connected()) break;
    run.client.pump(0);
    // The 100 ms pause is spent pumping in 10 ms steps so events keep being handled, and the
    // deadline cuts it short: with the deadline at 5000 ms and the clock at 4950, the pause ends
    // at 5000, not 5050.
    uint64_t pause = ctx.os().clock->monotonicMs() + 100;
    while (keepWaiting(ctx, std::min(pause, deadline))) run.client.pump(10);
  }
  return last;
}

// A non-number, such as null for no reply or a text, reads as 0; a negative number from the page,
// such as fill's -1, is kept.
int64_t resultNumber(const json& r) { return r.is_number() ? r.get<int64_t>() : 0; }

// Arguments: 0 instance, 1 frame name, 2 form, 3 tag, 4 attribute, 5 value, 6 result variable; 1
// is stored only when a click landed before the time-out.
void cxIEClickTag(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  const json args = {{"frame", toUtf8(a.text(1))}, {"form", toUtf8(a.text(2))}, {"tag", toUtf8(a.text(3))},
                     {"attr", toUtf8(a.text(4))}, {"value", toUtf8(a.text(5))}};
  const ustr var = a.name(6);
  if (!inst) return storeNumber(ctx, var, 0);
  bool ok = false;
  retried(ctx, run, *inst, "click", args, ok);
  // A click can start a navigation, so after a success the page is waited on again before the
  // result is stored.
  if (ok) waitReady(ctx, run, *inst, deadlineAfter(ctx, run.globTimeout));
  storeNumber(ctx, var, ok ? 1 : 0);
}

void cxIEFormFill(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  const json args = {{"frame", toUtf8(a.text(1))}, {"form", toUtf8(a.text(2))}, {"field", toUtf8(a.text(3))},
                     {"value", toUtf8(a.text(4))}, {"event", toUtf8(a.text(5))}};
  const ustr var = a.name(6);
  if (!inst) return storeNumber(ctx, var, 0);
  bool ok = false;
  const json r = retried(ctx, run, *inst, "fill", args, ok);
  if (ok) waitReady(ctx, run, *inst, deadlineAfter(ctx, run.globTimeout));
  // The page's number is stored: 1 when filled, -1 when a select had no such option or index
  // (decisive, so not retried), 0 when the field was not found in time.
  storeNumber(ctx, var, ok ? resultNumber(r) : 0);
}

// Not retried: the form is looked up once after the page is ready, with no deadline passed to
// evaluate; 1 means a form matched by name or by ACTION: address was submitted.
void cxIEDoFormSubmit(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  const json args = {{"frame", toUtf8(a.text(1))}, {"form", toUtf8(a.text(2))}};
  const ustr var = a.name(3);
  if (!inst) return storeNumber(ctx, var, 0);
  waitReady(ctx, run, *inst, deadlineAfter(ctx, run.globTimeout));
  auto r = evaluate(ctx, run, inst->sessionId, pageCall("submit", args));
  const int64_t done = r ? resultNumber(*r) : 0;
  if (done) waitReady(ctx, run, *inst, deadlineAfter(ctx, run.globTimeout));
  storeNumber(ctx, var, done);
}

// The selector depends on how: index and name take one value at argument 3, attrib takes attribute
// and value at 3 and 4. The all flag and the variable follow, so attrib uses 5 and 6, the others 4
// and 5.
void extractCommand(RunContext& ctx, const ustr& params, const char* how) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  json args = {{"frame", toUtf8(a.text(1))}, {"tag", toUtf8(a.text(2))}, {"how", how}};
  size_t next = 3;
  if (std::string(how) == "index") args["index"] = a.number(next++);
  else if (std::string(how) == "name") args["name"] = toUtf8(a.text(next++));
  else {
    args["attr"] = toUtf8(a.text(next++));
    args["value"] = toUtf8(a.text(next++));
  }
  // Only exactly 1 asks for the element's outer HTML; any other number gives its text (an input's
  // value, plus :CHECKED for a ticked checkbox).
  args["all"] = a.number(next++) == 1;
  const ustr var = a.name(next);
  std::string text;
  if (inst)
    if (auto r = evaluate(ctx, run, inst->sessionId, pageCall("extract", args)); r && r->is_string()) text = *r;
  system::storeResult(ctx, var, fromUtf8(text));
}

void cxIEExtractTag(RunContext& ctx, const ustr& params) { extractCommand(ctx, params, "index"); }
void cxIEExtractTagByName(RunContext& ctx, const ustr& params) { extractCommand(ctx, params, "name"); }
void cxIEExtractTagByAttrib(RunContext& ctx, const ustr& params) { extractCommand(ctx, params, "attrib"); }

// Writes the table's rows to the file, one line each; 0 when written, 1 when the table or the file
// failed (a table that is not there is a failure for both ways of naming it).
void tableCommand(RunContext& ctx, const ustr& params, bool byName) {
  // Arguments: 0 instance, 1 frame, 2 table name or index, 3 file, 4 flatten (1 turns line breaks
  // inside cells into spaces), 5 result variable.
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  json args = {{"frame", toUtf8(a.text(1))}, {"flatten", a.number(4) == 1}};
  if (byName) args["name"] = toUtf8(a.text(2));
  else args["index"] = a.number(2);
  const ustr file = a.text(3);
  const ustr var = a.name(5);
  auto& files = *ctx.os().files;
  // Any earlier file at the path is removed first, so a failed extraction leaves no old table
  // behind.
  if (system::usablePath(file) && files.fileExists(file)) files.removeFile(file);
  std::optional<json> rows;
  if (inst) rows = evaluate(ctx, run, inst->sessionId, pageCall("table", args));
  // Each row arrives from the page as one line of double-quoted cells joined by commas, with inner
  // quotes doubled.
  if (!rows || !rows->is_array() || !system::usablePath(file)) return storeNumber(ctx, var, 1);
  ustr text;
  for (const json& row : *rows) {
    text += fromUtf8(row.get<std::string>());
    text += u"\r\n";
  }
  const ustr error = files.writeAll(file, platform::toAnsi(text));
  storeNumber(ctx, var, error.empty() ? 0 : 1);
}

void cxIEExtractTable(RunContext& ctx, const ustr& params) { tableCommand(ctx, params, false); }
void cxIEExtractTableByName(RunContext& ctx, const ustr& params) { tableCommand(ctx, params, true); }

// Searches the visible text once: 1 when the page reports it found, -1 when it reports it absent,
// 0 with no instance, no matching frame or no reply.
void cxIEContainsText(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  const json args = {{"frame", toUtf8(a.text(1))}, {"text", toUtf8(a.text(2))}, {"html", false}};
  const ustr var = a.name(3);
  std::optional<json> r;
  if (inst) r = evaluate(ctx, run, inst->sessionId, pageCall("contains", args));
  storeNumber(ctx, var, r ? resultNumber(*r) : 0);
}

// Arguments: 3 is 1 to search the HTML source instead of the text, 4 the seconds to keep looking,
// 5 the result variable; a negative time stores 0 at once.
void cxIEWaitForText(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  const json args = {{"frame", toUtf8(a.text(1))}, {"text", toUtf8(a.text(2))}, {"html", a.number(3) == 1}};
  const int64_t seconds = a.number(4);
  const ustr var = a.name(5);
  if (!inst || seconds < 0) return storeNumber(ctx, var, 0);
  const uint64_t deadline = deadlineAfter(ctx, seconds * 1000);
  const std::string call = pageCall("contains", args);
  for (bool first = true;; first = false) {
    // The first look is always answered (within the command's own limit): a time-out of 0 looks once,
    // however slowly the browser replies.
    auto r = evaluate(ctx, run, inst->sessionId, call, first ? 0 : deadline);
    // Only 1 ends the wait with success; -1 (not there yet) and a missing reply keep it looking.
    if (r && resultNumber(*r) == 1) return storeNumber(ctx, var, 1);
    if (!run.client.connected() || !keepWaiting(ctx, deadline)) return storeNumber(ctx, var, 0);
    run.client.pump(10);
  }
}

// Arguments: 0 instance, 1 frame, 2 tag, 3 attribute (INDEX makes 4 the element's number), 4
// value, 5 and 6 the variables for x and y; textAttr lets TEXT match the visible text.
void cxIEGetTagPos(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  BrowserRun& run = browserRun(ctx);
  Instance* inst = instanceArg(run, a, 0);
  const json args = {{"frame", toUtf8(a.text(1))}, {"tag", toUtf8(a.text(2))}, {"attr", toUtf8(a.text(3))},
                     {"value", toUtf8(a.text(4))}, {"textAttr", true}};
  const ustr xVar = a.name(5);
  const ustr yVar = a.name(6);
  int64_t x = 0, y = 0;
  if (inst) {
    bool ok = false;
    json r = retried(ctx, run, *inst, "pos", args, ok);
    // Not found in time: the page's own position. A page that could not be asked at all gives 0, 0.
    if (!r.is_object()) r = evaluate(ctx, run, inst->sessionId, pageCall("pos", args)).value_or(json());
    if (r.is_object()) {
      x = r.value("x", int64_t(0));
      y = r.value("y", int64_t(0));
    }
  }
  storeNumber(ctx, xVar, x);
  storeNumber(ctx, yVar, y);
}

}  // namespace

// Pairs each page command name with its handler; the array is static, so the returned span stays
// valid after the call.
std::span<const interp::HandlerEntry> pageHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxIEClickTag", cxIEClickTag},
      {"cxIEFormFill", cxIEFormFill},
      {"cxIEDoFormSubmit", cxIEDoFormSubmit},
      {"cxIEExtractTag", cxIEExtractTag},
      {"cxIEExtractTagByName", cxIEExtractTagByName},
      {"cxIEExtractTagByAttrib", cxIEExtractTagByAttrib},
      {"cxIEExtractTable", cxIEExtractTable},
      {"cxIEExtractTableByName", cxIEExtractTableByName},
      {"cxIEContainsText", cxIEContainsText},
      {"cxIEWaitForText", cxIEWaitForText},
      {"cxIEGetTagPos", cxIEGetTagPos},
  };
  return rows;
}

}  // namespace cx::browser
