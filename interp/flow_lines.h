// How the declaring lines of control flow look (all judged after leading blanks).
#pragma once
#include "core/text.h"

namespace cx::interp {

inline constexpr size_t npos = static_cast<size_t>(-1);

// The text from a fixed character on (0-based offset); empty when the line is shorter.
inline uview declaredName(uview s, size_t offset) { return s.size() > offset ? s.substr(offset) : uview(); }

// "Label>name": the first five characters are LABEL; the name starts at the seventh.
inline bool isLabelLine(uview s) { return startsWithNoCaseAscii(s, u"LABEL"); }
inline uview labelText(uview s) { return declaredName(s, 6); }

inline bool beginsWith(uview s, uview word) { return startsWithNoCaseAscii(s, word); }

class RunContext;
// A line (after leading blanks) that opens an If block, counted when a skip looks for its Else or
// EndIf: an If test or an If without a label.
bool opensIfBlock(RunContext& ctx, uview s);

// The Repeat name of an Until: the text before the last operator (in the order , = > < <> >= <=)
// that the condition holds; the whole text when it holds none or is a braced expression.
inline uview repeatName(uview params) {
  if (!params.empty() && params[0] == u'{' && params.find(u'}') == params.size() - 1) return params;
  uview name = params;
  for (uview o : {uview(u","), uview(u"="), uview(u">"), uview(u"<"), uview(u"<>"), uview(u">="), uview(u"<=")}) {
    size_t at = params.find(o);
    if (at != uview::npos) name = params.substr(0, at);
  }
  return name;
}

}  // namespace cx::interp
