// How a script line splits into keyword, parameter text and command code.
#pragma once
#include "core/text.h"
#include "interp/code.h"

namespace cx::interp {

// Leading blanks and tabs are ignored by every test on a line.
uview skipLeadingBlanks(uview line);

struct LineParts {
  uview keyword;
  uview params;
};
// With ">": keyword before the first ">", parameters after it. Without: the keyword is the whole line
// and the parameters are the text after the first blank, or the whole line when it has none.
LineParts splitLine(uview line);

// The first three characters after leading blanks, a-z folded to upper case (not yet refined).
Code rawCode(uview line);

// Refines a code with the keyword table (longer keywords that share their first three letters).
Code refineCode(Code code, uview line);

inline Code commandCode(uview line) { return refineCode(rawCode(line), line); }

}  // namespace cx::interp
