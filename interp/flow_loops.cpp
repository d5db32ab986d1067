// While/EndWhile and Repeat/Until.
#include "interp/comments.h"
#include "interp/errors.h"
#include "interp/flow_lines.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "vars/conditions.h"
#include "vars/store_ops.h"

namespace cx::interp {

namespace {

bool ignoreSpaces(RunContext& ctx) { return ctx.vars.fixedIs(vars::frIgnoreSpaces, u"1"); }

// The index of the line above i, passing over block comments upwards; npos above the first line.
size_t lineAbove(const std::vector<ustr>& lines, size_t i) {
  if (i == 0) return npos;
  size_t j = i - 1;
  while (closesBlockFromBelow(lines[j])) {
    size_t open = skipBlockBackward(lines, j);
    if (open == npos || open == 0) return npos;
    j = open - 1;
  }
  return j;
}

}  // namespace

void Run::whileLine(uview params) {
  if (vars::evaluateLoopCondition(ctx, params, u"")) return;
  int depth = 1;
  for (size_t i = nextLine(pos); i < lines.size(); i = nextLine(i + 1)) {
    uview s = skipLeadingBlanks(lines[i]);
    if (beginsWith(s, u"ENDWHILE")) {
      if (--depth == 0) {
        pos = i + 1;
        return;
      }
    } else if (beginsWith(s, u"WHILE")) {
      ++depth;
    }
  }
  pos = lines.size();
  performError(ctx, u"While/EndWhile Mismatch");
}

void Run::endWhileLine() {
  int depth = 1;
  for (size_t i = lineAbove(lines, pos - 1); i != npos; i = lineAbove(lines, i)) {
    uview s = skipLeadingBlanks(lines[i]);
    if (beginsWith(s, u"ENDWHILE")) {
      ++depth;
    } else if (beginsWith(s, u"WHILE") && --depth == 0) {
      pos = i;  // the While runs again and tests its condition
      return;
    }
  }
  // Going back to the top would run the script again and again once the error is ignored: the run
  // ends, as it does for the other unmatched blocks.
  pos = lines.size();
  performError(ctx, u"While/EndWhile Mismatch");
}

void Run::untilLine(uview params) {
  if (vars::evaluateLoopCondition(ctx, params, u"1=0")) return;
  const uview name = repeatName(params);
  const bool trimmed = ignoreSpaces(ctx);
  for (size_t i = lineAbove(lines, pos - 1); i != npos; i = lineAbove(lines, i)) {
    uview s = skipLeadingBlanks(lines[i]);
    if (!beginsWith(s, u"REPEAT")) continue;
    uview own = declaredName(s, 7);
    if (trimmed ? trim(own) == trim(name) : own == name) {
      pos = i;
      return;
    }
  }
  pos = lines.size();  // as for an unmatched EndWhile
  performError(ctx, u"Repeat>" + ustr(name) + u" Not Found!");
}

}  // namespace cx::interp
