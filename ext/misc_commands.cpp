// The pop-up menu, playing a sound file, printing a dialog and changing the program's icon.
#include "dialogs/dialog_list.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/desktop_extras.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::ext {

using interp::RunContext;

namespace {

// Returns the extras only when they are present and supported; otherwise it reports the command as
// unsupported and returns null, so each caller just skips the platform step.
platform::DesktopExtras* extras(RunContext& ctx, uview command) {
  auto* x = ctx.os().extras;
  if (x && x->supported()) return x;
  interp::reportUnsupported(ctx, command);
  return nullptr;
}

// x, y, items separated by ";", result variable. The chosen item counted from 0, -1 when dismissed.
void cxPopupMenu(RunContext& ctx, const ustr& params) {
  const auto fields = vars::splitList(params);
  // Fewer than four fields does nothing: no error is reported and no variable is set.
  if (fields.size() < 4) return;
  const int x = vars::MyStrToInt(vars::resolveParam(ctx, fields[0]));
  const int y = vars::MyStrToInt(vars::resolveParam(ctx, fields[1]));
  const ustr text = vars::resolveParam(ctx, fields[2]);
  std::vector<ustr> items;
  size_t at = 0;
  // Splits at every ';' and keeps empty items, so "a;;b" gives three items and a trailing ';' adds
  // an empty last one.
  for (;;) {
    const size_t semi = text.find(u';', at);
    items.push_back(text.substr(at, semi == ustr::npos ? ustr::npos : semi - at));
    if (semi == ustr::npos) break;
    at = semi + 1;
  }
  // Stays -1 when menus are unsupported, so the result variable is still set after the unsupported
  // report.
  int chosen = -1;
  if (auto* x2 = extras(ctx, u"PopupMenu")) chosen = x2->popupMenu(x, y, items);
  vars::putVariable(ctx, fields[3], toDecimal(int64_t(chosen)));
}

void cxPlayWav(RunContext& ctx, const ustr& params) {
  const ustr file = vars::resolveParam(ctx, params);
  // A missing file is reported before platform support is checked.
  if (!ctx.os().files->fileExists(file)) {
    interp::performError(ctx, u"Sound file not found: " + file);
    return;
  }
  auto* x = extras(ctx, u"PlayWav");
  if (!x) return;
  // The callback lets playback end as soon as the run is stopped or a stop is requested.
  if (!x->playSound(file, [&ctx] { return !ctx.rt.stopFlag && !ctx.stopRequest; }))
    interp::performError(ctx, u"The sound file could not be played: " + file);
}

// The print-scale names of the platform: none, proportional, fit to page.
int printScale(uview name) {
  if (equalsNoCaseAscii(name, u"poNone")) return 0;
  if (equalsNoCaseAscii(name, u"poPrintToFit")) return 2;
  // Any other name selects proportional, including the empty name used when the parameter is
  // absent.
  return 1;  // poProportional, the default
}

void cxPrintDialog(RunContext& ctx, const ustr& params) {
  const auto fields = vars::splitList(params);
  if (fields.empty()) return;
  auto* d = dialogs::dialogList(ctx).find(vars::resolveParam(ctx, fields[0]));
  // An unknown dialog name does nothing and reports no error.
  if (!d) return;
  const int scale = printScale(fields.size() > 1 ? vars::resolveParam(ctx, fields[1]) : ustr());
  auto* x = extras(ctx, u"PrintDialog");
  if (!x || !d->window) return;
  // Not printing is reported, never waited for: there may be no printer at all.
  const ustr problem = x->printWindow(d->window->handle(), scale);
  if (!problem.empty()) interp::performError(ctx, u"The dialog could not be printed: " + problem);
}

void cxChangeIcon(RunContext& ctx, const ustr& params) {
  const size_t comma = params.find(u',');
  const ustr file = vars::resolveParam(ctx, uview(params).substr(0, comma));
  // Without a comma the whole text is the file and the index is 0; for "app.exe,2" the index is 2.
  const int index = comma == ustr::npos ? 0 : vars::MyStrToInt(vars::resolveParam(ctx, uview(params).substr(comma + 1)));
  if (auto* x = extras(ctx, u"ChangeIcon")) x->setProgramIcon(file, index);
}

}  // namespace

std::span<const interp::HandlerEntry> miscHandlers() {
  // The span refers to static storage, so it stays valid for the whole process.
  static const interp::HandlerEntry rows[] = {
      {"cxPopupMenu", cxPopupMenu},
      {"cxPlayWav", cxPlayWav},
      {"cxPrintDialog", cxPrintDialog},
      {"cxChangeIcon", cxChangeIcon},
  };
  return rows;
}

}  // namespace cx::ext
