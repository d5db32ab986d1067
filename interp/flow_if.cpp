// The If family, Else and EndIf.
#include "core/paths.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "interp/flow_lines.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "system/file_tests.h"
#include "vars/conditions.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::interp {

namespace {

// The positive code of a negated If: NOT is removed from the keyword.
Code positiveCode(uview keyword) {
  // Removing NOT leaves the positive keyword: for example IFNOT becomes IF, which is mapped to the
  // condition test IF>.
  ustr upper = upperAscii(keyword);
  size_t at = upper.find(u"NOT");
  if (at != ustr::npos) upper.erase(at, 3);
  Code c(upper);
  if (c.text() == u"IF") return Code(u"IF>");
  // IFNOTFILEEXISTS and IFNOTFILECHANGED both reduce to a code beginning IFF, so the whole keyword
  // decides between IFE and IFC; any other IFF keyword is returned unchanged.
  if (c.is(u"IFF")) {
    const ustr whole = upperAscii(keyword);
    if (whole == u"IFNOTFILEEXISTS") return Code(u"IFE");
    if (whole == u"IFNOTFILECHANGED") return Code(u"IFC");
  }
  return c;
}

}  // namespace

// An IF> line opens a block only when EvaluateCondition finds no label in its parameters; a
// labelled If jumps instead of opening a block.
bool opensIfBlock(RunContext& ctx, uview s) {
  if (beginsWith(s, u"IF>")) {
    uview params = splitLine(s).params;
    return vars::EvaluateCondition(ctx, params, false).label.empty();
  }
  // Lines that are not one of the If tests never count as opening a block.
  if (!(beginsWith(s, u"IFW") || beginsWith(s, u"IFE") || beginsWith(s, u"IFD") || beginsWith(s, u"IFC") ||
        beginsWith(s, u"IFF") || beginsWith(s, u"IFN")))
    return false;
  uview params = splitLine(s).params;
  // For IfFileChanged the first field (the file) is dropped, so that what remains starts with the
  // criterion and is judged like the other tests' parameters.
  if (beginsWith(s, u"IFFILECHANGED") || beginsWith(s, u"IFNOTFILECHANGED") || beginsWith(s, u"IFC")) {
    size_t c = params.find(u',');
    params = c == uview::npos ? uview() : params.substr(c + 1);
  }
  // The line opens a block when no label field follows, or when the text ends in ",," (empty
  // labels). For example, "c:\a.txt" opens one, "c:\a.txt,Found" does not, and "c:\a.txt,," does.
  return params.find(u',') == uview::npos || (params.size() >= 2 && params.substr(params.size() - 2) == u",,");
}

// Runs once per line (ifCodeKnown): it stores the positive code and the negation flag, and for IF>
// the condition plan, all on the LineInfo.
void Run::planIf(LineInfo& li) {
  li.ifCode = li.refined;
  if (li.refined.is(u"IFN")) {
    li.ifNegated = true;
    li.ifCode = positiveCode(li.keyword());
  }
  if (li.ifCode.is(u"IF>")) li.condition = std::make_shared<vars::ConditionPlan>(li.params());
  li.ifCodeKnown = true;
}

void Run::runIf(LineInfo& li) {
  if (!li.ifCodeKnown) planIf(li);
  const Code code = li.ifCode;
  const bool negated = li.ifNegated;
  const uview params = li.params();
  // pos already points past the If, so pos - 1 is the If's own index.
  const size_t ifIndex = pos - 1;
  if (code.is(u"IF>")) {
    vars::ConditionPlan& plan = *li.condition;
    // Conditions that the plan cannot handle go through the general engine, which reads the
    // parameter text each time.
    if (!plan.simple()) {
      ifEngine(params, negated, ifIndex);
      return;
    }
    // ifEngine's steps with the condition's plan and the labels' lines remembered.
    const bool value = plan.evaluate(ctx);
    // If evaluating the condition asked the run to stop, no jump or skip is made.
    if (ctx.rt.stopFlag) return;
    // The negation flips the value. When the result holds, the code jumps to the label or, with no
    // label, falls into the block. When it does not hold, the code jumps to the else label; with
    // no labels at all it skips to Else/EndIf; with only a label it goes on to the next line.
    if (value != negated) {
      // The label's line index is looked up once and kept in li.labelAt.
      if (!plan.label().empty()) jumpRemembered(plan.label(), li.labelAt);
    } else if (!plan.elseLabel().empty()) {
      jumpRemembered(plan.elseLabel(), li.elseLabelAt);
    } else if (plan.label().empty()) {
      skipToElseOrEndIf();
    }
    return;
  }
  // Any other code does nothing.
  if (!(code.is(u"IFW") || code.is(u"IFE") || code.is(u"IFD") || code.is(u"IFC"))) return;

  ustr text(params);
  // A comma is appended so that a parameter text with no comma still splits: for example,
  // "c:\a.txt" gives the subject "c:\a.txt" and an empty rest.
  if (text.find(u',') == ustr::npos) text.push_back(u',');
  uview t(text);
  uview subject = vars::beforeFirstComma(t);
  uview rest = vars::afterFirstComma(t);
  uview criterion;
  // IfFileChanged takes a criterion as its second field: for example, "f,crit,L1,L2" gives the
  // criterion "crit" and the rest "L1,L2".
  if (code.is(u"IFC")) {
    criterion = vars::beforeFirstComma(rest);
    if (rest.find(u',') == uview::npos) criterion = rest;
    rest = rest.find(u',') == uview::npos ? uview() : vars::afterFirstComma(rest);
  }
  // label1 is the first field of the rest, and label2 is everything after its first comma.
  const ustr label1(rest.find(u',') == uview::npos ? rest : vars::beforeFirstComma(rest));
  const ustr label2(rest.find(u',') == uview::npos ? uview() : vars::afterFirstComma(rest));
  const ustr resolved = vars::resolveParam(ctx, subject);

  bool truth = false;
  if (code.is(u"IFW")) {
    truth = desktop::windowExistsForIf(ctx, resolved);
  } else if (code.is(u"IFE")) {
    truth = system::FileExistsTest(*ctx.os().fileOps, resolved);
  } else if (code.is(u"IFD")) {
    truth = system::FolderExistsTest(*ctx.os().fileOps, resolved);
  } else {
    truth = system::FileChangedTest(ctx, resolved, vars::resolveParam(ctx, criterion));
  }

  // The test's outcome is rewritten as a braced condition for ifEngine. For example,
  // IfFileExists>x,A,B with x missing becomes "{true},B", so B is the label jumped to. A false
  // result with no second label becomes "{false},A".
  ustr cond;
  if (truth) {
    cond = u"{true}" + (label1.empty() ? ustr() : u"," + label1);
  } else if (!label2.empty()) {
    cond = u"{true}," + label2;
  } else {
    cond = u"{false}" + (label1.empty() ? ustr() : u"," + label1);
  }
  ifEngine(cond, negated, ifIndex);
}

void Run::ifEngine(uview params, bool negated, size_t ifIndex) {
  // This is the same branching as runIf's planned path, except that the condition text is
  // evaluated on every run and labels are searched each time.
  vars::ConditionResult c = vars::EvaluateCondition(ctx, params, true);
  if (ctx.rt.stopFlag) return;
  const bool holds = c.value != negated;
  if (holds) {
    if (!c.label.empty()) jumpToLabelOrCall(c.label, ifIndex);
    return;
  }
  if (!c.elseLabel.empty()) {
    jumpToLabelOrCall(c.elseLabel, ifIndex);
  } else if (c.label.empty()) {
    skipToElseOrEndIf();
  }
}

// pos is set past the label line, so the label line itself is not run.
void Run::jumpToLabelOrCall(const ustr& label, size_t) {
  size_t at = findLabel(label, false);
  if (at != npos) {
    pos = at + 1;
    return;
  }
  // No such label: the name is taken as a subroutine called from the If's position.
  gosub(label);
}

// The result of the search is kept in the caller's LineInfo field, npos included, so a missing
// label is not searched for again while that LineInfo lives.
void Run::jumpRemembered(const ustr& label, size_t& knownAt) {
  if (knownAt == LineInfo::kUnknown) knownAt = findLabel(label, false);
  if (knownAt != npos) {
    pos = knownAt + 1;
    return;
  }
  gosub(label);
}

// From the next line, skip to the matching Else or EndIf, counting nested blocks.
void Run::skipToElseOrEndIf() {
  // Depth counts nested blocks that open after this If. An Else inside a nested block is passed
  // over without changing the depth, and only an EndIf closes a nested block. nextLine passes over
  // block comments.
  int depth = 0;
  for (size_t i = nextLine(pos); i < lines.size(); i = nextLine(i + 1)) {
    uview s = skipLeadingBlanks(lines[i]);
    if (opensIfBlock(ctx, s)) {
      ++depth;
    } else if (beginsWith(s, u"ELSE") || beginsWith(s, u"ENDIF")) {
      if (depth == 0) {
        pos = i + 1;
        return;
      }
      if (beginsWith(s, u"ENDIF")) --depth;
    }
  }
  // With no match, the run ends at the end of the script.
  pos = lines.size();
  performError(ctx, u"Missing ELSE/ENDIF");
}

// The true branch has finished: skip the Else branch up to its EndIf. Nested blocks are counted by
// the same rule as the skip to Else, so a nested IfFileChanged or a braced condition holding a comma
// ends the skip at the right EndIf.
void Run::elseReached() {
  // Else lines are not matched here: only an EndIf at depth 0 ends the skip.
  int depth = 0;
  for (size_t i = nextLine(pos); i < lines.size(); i = nextLine(i + 1)) {
    uview s = skipLeadingBlanks(lines[i]);
    if (opensIfBlock(ctx, s)) {
      ++depth;
    } else if (beginsWith(s, u"ENDIF")) {
      if (depth == 0) {
        pos = i + 1;
        return;
      }
      --depth;
    }
  }
  pos = lines.size();
  performError(ctx, u"Missing IF/ENDIF");
}

}  // namespace cx::interp
