// Goto, Gosub, subroutine bodies and their ends.
#include "interp/errors.h"
#include "interp/flow_lines.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::interp {

namespace {

bool ignoreSpaces(RunContext& ctx) { return ctx.vars.fixedIs(vars::frIgnoreSpaces, u"1"); }

}  // namespace

void Run::gotoLine(uview params) {
  const ustr target = vars::resolveParam(ctx, params);
  // A missing label ends the run at the end of the script and reports the error.
  size_t at = findLabel(target, ignoreSpaces(ctx));
  if (at == npos) {
    pos = lines.size();
    performError(ctx, u"Label " + target + u" Not Found!");
    return;
  }
  if (!nest.empty()) {
    // Leaving a subroutine by a jump keeps its nest entry and scope: warn about it.
    const ustr srtLine = u"SRT>" + upperAscii(nest.back().name);
    const ustr endLine = u"END>" + upperAscii(nest.back().name);
    bool srtBefore = false, endBefore = false;
    for (size_t i = 0; i < at; ++i) {
      ustr s = upperAscii(skipLeadingBlanks(lines[i]));
      if (s == srtLine) srtBefore = true;
      if (s == endLine) endBefore = true;
    }
    if (!srtBefore || endBefore)
      performError(ctx,
                   u"Branching out of a subroutine is not recommended and may result in memory loss. Subroutines "
                   u"should be allowed to run to their end.");
  }
  pos = at + 1;
}

void Run::gosub(uview params, bool resolveName) {
  size_t comma = params.find(u',');
  uview rawName = comma == uview::npos ? params : params.substr(0, comma);
  const ustr name = resolveName ? vars::resolveParam(ctx, rawName) : ustr(rawName);
  // The return position is the line after the Gosub. The entry is popped again if the subroutine
  // is not found.
  nest.push_back({name, pos, ustr()});
  size_t at = findSubroutine(name, ignoreSpaces(ctx));
  if (at == npos) {
    nest.pop_back();
    pos = lines.size();
    performError(ctx, u"Subroutine/Label " + ustr(params) + u" Not Found!");
    return;
  }
  ctx.vars.pushScope();
  if (comma != uview::npos) {
    // A trailing comma is appended so that the last argument is also taken. Each field is resolved
    // and stored in the new scope: for example, "Calc,5,%x%" stores Calc_var_1 = 5 and Calc_var_2
    // = the value of x.
    ustr args = ustr(params.substr(comma + 1)) + u",";
    uview rest(args);
    int n = 0;
    while (!rest.empty()) {
      size_t c = rest.find(u',');
      uview arg = rest.substr(0, c);
      rest = rest.substr(c + 1);
      vars::putVariable(ctx, name + u"_var_" + toDecimal(++n), vars::resolveParam(ctx, arg));
    }
  }
  pos = at + 1;
}

// Gosub starts past the SRT line, so this runs only when flow reaches a subroutine from above. The
// body is skipped to the line after its matching END.
void Run::srtReached(uview params) {
  const ustr name = vars::resolveParam(ctx, params);
  const bool trimmed = ignoreSpaces(ctx);
  for (size_t i = nextLine(pos); i < lines.size(); i = nextLine(i + 1)) {
    uview s = skipLeadingBlanks(lines[i]);
    if (!beginsWith(s, u"END")) continue;
    uview own = declaredName(s, 4);
    if (trimmed ? trim(own) == trim(name) : own == name) {
      pos = i + 1;
      return;
    }
  }
  pos = lines.size();
  performError(ctx, u"ENDSUB For Subroutine " + ustr(params) + u" Not Found!");
}

// An END for a name other than the innermost call's is passed over.
void Run::endReached(uview params) {
  if (nest.empty()) return;
  const ustr name = vars::resolveParam(ctx, params);
  NestEntry& top = nest.back();
  if (name != top.name) return;
  size_t next = top.returnPos;
  // Returning from the run's start subroutine at top level ends the run.
  if (!req.startSub.empty() && nest.size() == 1 && name == req.startSub) next = lines.size();
  // A return label set by a Skip line overrides the return position when that label exists.
  if (!top.returnLabel.empty()) {
    size_t at = findLabel(top.returnLabel, ignoreSpaces(ctx));
    if (at != npos) next = at + 1;
  }
  nest.pop_back();
  ctx.vars.popScope();
  pos = next;
}

}  // namespace cx::interp
