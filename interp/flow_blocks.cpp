// VBScript blocks: the run loop passes over their lines (they are not script commands) and hands their
// text to the VBScript host when the process has one.
#include "interp/comments.h"
#include "interp/errors.h"
#include "interp/line_anatomy.h"
#include "interp/run.h"
#include "interp/script_blocks.h"
#include "vars/params.h"

namespace cx::interp {

namespace {

bool isVBEnd(uview line) {
  return equalsNoCaseAscii(skipLeadingBlanks(line), u"VBEND");
}

}  // namespace

// Collects the lines after the current one up to the first line isEnd accepts, with comments treated as
// in ordinary lines (inline pairs removed, multi-line comments passed over). Leaves pos after the end
// line, or at the end of the script; returns whether the end line was found.
template <class IsEnd>
static bool collectBlock(Run& run, IsEnd isEnd, ustr& text) {
  size_t i = run.pos;
  while (i < run.lines.size()) {
    LineInfo& li = run.info(i);
    if (li.opensBlock) {
      i = skipBlockForward(run.lines, i);
      continue;
    }
    if (isEnd(uview(li.stripped))) {
      run.pos = i + 1;
      return true;
    }
    text += li.stripped;
    text += u"\r\n";
    ++i;
  }
  run.pos = run.lines.size();
  return false;
}

void Run::vbscriptBlock() {
  const size_t blockLine = pos;  // the 1-based number of the line that starts the block
  ustr code;
  collectBlock(*this, isVBEnd, code);
  if (ctx.rt.vbscript) ctx.rt.vbscript->addCode(ctx, code, blockLine);
}

void Run::vbscriptCall(Code code, uview params) {
  if (ctx.rt.vbscript) {
    ctx.rt.vbscript->runLine(ctx, code, params);
    return;
  }
  int answer = messageDlg(ctx, u"Line: " + toDecimal(ctx.lineNo) + u" VBScript Runtimes Are Not Properly Installed",
                          platform::mkInformation, platform::mbOK | platform::mbAbort);
  if (answer == platform::mrAbort) ctx.rt.requestStop();
}

}  // namespace cx::interp
