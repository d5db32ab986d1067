// Message> and MessageModal>: the message window, shared or one per message, placed as the MSG_
// variables say at the moment the command runs.
#include "core/datetime.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/locale.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::dialogs {

using interp::RunContext;

namespace {

// Every MSG_ switch is read when the command runs, so a change to one affects only the messages
// shown after it.
platform::MessageRequest messageRequest(RunContext& ctx, const ustr& params, bool modal) {
  auto sw = [&](uview name) { return vars::switchValue(ctx, name); };
  platform::MessageRequest r;
  // The whole parameter text is the message, commas included.
  r.text = vars::resolveParam(ctx, params);
  r.caption = ctx.rt.appTitle + u" Message";
  r.width = vars::MyStrToInt(sw(u"%MSG_WIDTH%"));
  r.height = vars::MyStrToInt(sw(u"%MSG_HEIGHT%"));
  const ustr x = sw(u"%MSG_XPOS%"), y = sw(u"%MSG_YPOS%");
  r.centerX = x == u"CENTER";
  r.centerY = y == u"CENTER";
  // The number read from a CENTER value is still stored here; the centerX and centerY flags carry
  // the centered case.
  r.left = vars::MyStrToInt(x);
  r.top = vars::MyStrToInt(y);
  // Each switch is on only when its value is exactly "1"; empty or any other text leaves it off.
  r.keepPlace = sw(u"%MSG_MEMPOS%") == u"1";
  r.centered = sw(u"%MSG_CENTERED%") == u"1";
  r.stayOnTop = sw(u"%MSG_STAYONTOP%") == u"1";
  r.newWindow = sw(u"%MSG_MULTI%") == u"1";
  r.modal = modal;
  static const platform::DateTimeFormats kDefaults;
  // Without a locale service the static default formats are used, so the reference stays valid
  // after the line.
  const platform::DateTimeFormats& f = ctx.os().locale ? ctx.os().locale->formats() : kDefaults;
  const double now = ctx.os().clock->now();
  r.dateTime = dateToStr(now, f) + u" " + timeToStr(now, f);
  return r;
}

// Both commands build the request the same way and differ only in the modal flag.
void cxMessage(RunContext& ctx, const ustr& params) {
  ctx.os().dialogs->messageWindow(messageRequest(ctx, params, false));
}

void cxMessageModal(RunContext& ctx, const ustr& params) {
  ctx.os().dialogs->messageWindow(messageRequest(ctx, params, true));
}

}  // namespace

// The command names the interpreter looks up, each paired with its handler.
std::span<const interp::HandlerEntry> messageHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxMessage", cxMessage},
      {"cxMessageModal", cxMessageModal},
  };
  return rows;
}

}  // namespace cx::dialogs
