// The tag commands: they find their page anew each time by a piece of its address and act on the
// elements of a tag name (all of them, those with an attribute's value, or one by its position).
#include "browser/browser_handlers.h"
#include "browser/browser_params.h"
#include "browser/page_finder.h"
#include "browser/page_script.h"
#include "core/numbers.h"
#include "interp/errors.h"
#include "vars/store_ops.h"

namespace cx::browser {

namespace {

// Only A to Z are folded, so address matching ignores case for ASCII letters alone; any other
// character must match exactly.
ustr lowerAscii(uview text) {
  ustr out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return out;
}

}  // namespace

// Collects the targets whose lower-cased URL contains the lower-cased piece, in the order
// pageTargets lists them; an empty piece matches every page.
std::vector<std::string> pagesByAddress(RunContext& ctx, BrowserRun& run, uview piece) {
  std::vector<std::string> found;
  const ustr want = lowerAscii(piece);
  for (const auto& [target, url] : pageTargets(ctx, run))
    if (lowerAscii(fromUtf8(url)).find(want) != ustr::npos) found.push_back(target);
  return found;
}

// Finds the session for the first matching page. It reuses the one cached in finderSessions for
// that target, or attaches in flattened mode and caches the new session id. The result is empty
// when ensureBrowser fails, no page matches, or the attach reply has no sessionId.
std::string pageSession(RunContext& ctx, BrowserRun& run, uview piece) {
  if (!ensureBrowser(ctx, run, false)) return {};
  const auto pages = pagesByAddress(ctx, run, piece);
  if (pages.empty()) return {};
  // When several pages contain the piece, only the first match is used.
  const std::string& target = pages.front();
  auto known = run.finderSessions.find(target);
  if (known != run.finderSessions.end()) return known->second;
  auto r = command(ctx, run, "Target.attachToTarget", {{"targetId", target}, {"flatten", true}});
  if (!r || !r->contains("sessionId")) return {};
  return run.finderSessions[target] = (*r)["sessionId"].get<std::string>();
}

// Polls until a matching page reports readyState "complete", or until keepWaiting stops on the
// deadline taken from globTimeout. It pumps the client for 10 between tries. Finding a page does
// not end the wait; only a loaded one does. A time-out returns without any error.
void waitForAddress(RunContext& ctx, BrowserRun& run, uview piece) {
  const uint64_t deadline = deadlineAfter(ctx, run.globTimeout);
  for (;;) {
    const std::string session = pageSession(ctx, run, piece);
    if (!session.empty()) {
      auto state = evaluate(ctx, run, session, "document.readyState", deadline);
      if (state && *state == "complete") return;
    }
    if (!keepWaiting(ctx, deadline)) return;
    run.client.pump(10);
  }
}

namespace {

// The third field of the ...ByAttrib commands: the attribute name, "=" and the value.
void splitAttribute(const ustr& field, json& args) {
  // Splits at the first "=", so later ones stay in the value: "href=a=b" gives attr "href" and
  // value "a=b". With no "=", the whole field is the name and the value is empty.
  const size_t eq = field.find(u'=');
  args["attr"] = toUtf8(uview(field).substr(0, eq == ustr::npos ? field.size() : eq));
  args["value"] = eq == ustr::npos ? std::string() : toUtf8(uview(field).substr(eq + 1));
}

// Stores each item as array_1 to array_n, then sets array_count and the array itself to n. Items
// that are not strings are stored as empty text. A result that is not an array stores only the
// count 0.
void storeContents(RunContext& ctx, uview array, const json& list) {
  const vars::ArrayMember member{array};
  size_t n = 0;
  if (list.is_array()) {
    for (const json& item : list) {
      ++n;
      vars::putVariable(ctx, ustr(array) + u"_" + toDecimalUnsigned(n), fromUtf8(item.is_string() ? item.get<std::string>() : ""), &member);
    }
  }
  vars::putVariable(ctx, ustr(array) + u"_count", toDecimalUnsigned(n), &member);
  vars::putVariable(ctx, array, toDecimalUnsigned(n), &member);
}

// Runs an operation on the page the first field names; reports "No matching IE instance found".
std::optional<json> onPage(RunContext& ctx, const ustr& piece, const std::string& op, const json& args) {
  BrowserRun& run = browserRun(ctx);
  // Pumps the client once with no wait before the page is looked up.
  run.client.pump(0);
  const std::string session = pageSession(ctx, run, piece);
  if (session.empty()) {
    interp::performError(ctx, u"No matching IE instance found");
    return std::nullopt;
  }
  // A failed evaluation still returns a null json, so the caller goes on with it; only a missing
  // page gives nullopt.
  auto r = evaluate(ctx, run, session, pageCall(op, args));
  return r ? r : std::optional<json>(json());
}

void cxIEGetTagArray(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  const json args = {{"tag", toUtf8(a.text(1))}, {"mode", toUtf8(a.text(2))}};
  if (auto r = onPage(ctx, a.text(0), "tags", args)) storeContents(ctx, a.name(3), *r);
}

void cxIEGetTagsByAttrib(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  json args = {{"tag", toUtf8(a.text(1))}, {"mode", toUtf8(a.text(3))}};
  splitAttribute(a.text(2), args);
  if (auto r = onPage(ctx, a.text(0), "tags", args)) storeContents(ctx, a.name(4), *r);
}

// Treats the script's result as a list of error messages and raises each string as its own error.
// Other items, and results that are not lists, are ignored.
void reportAll(RunContext& ctx, const std::optional<json>& r) {
  if (!r || !r->is_array()) return;
  for (const json& message : *r)
    if (message.is_string()) interp::performError(ctx, fromUtf8(message.get<std::string>()));
}

void cxIETagEvent(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  // The element's position comes from field 2 as a number; the event's value comes from field 4.
  const json args = {{"tag", toUtf8(a.text(1))}, {"index", a.number(2)}, {"event", toUtf8(a.text(3))},
                     {"value", toUtf8(a.text(4))}};
  reportAll(ctx, onPage(ctx, a.text(0), "tagEvent", args));
}

void cxIETagEventByAttrib(RunContext& ctx, const ustr& params) {
  BrowserArgs a(ctx, params);
  // This form sends its fourth field as newValue, because splitAttribute fills "value" with the
  // attribute's value.
  json args = {{"tag", toUtf8(a.text(1))}, {"event", toUtf8(a.text(3))}, {"newValue", toUtf8(a.text(4))}};
  splitAttribute(a.text(2), args);
  reportAll(ctx, onPage(ctx, a.text(0), "tagEvent", args));
}

}  // namespace

// Maps command names to handlers. The array is static, so the span stays valid for the whole run.
std::span<const interp::HandlerEntry> tagHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxIEGetTagArray", cxIEGetTagArray},
      {"cxIEGetTagsByAttrib", cxIEGetTagsByAttrib},
      {"cxIETagEvent", cxIETagEvent},
      {"cxIETagEventByAttrib", cxIETagEventByAttrib},
  };
  return rows;
}

}  // namespace cx::browser
