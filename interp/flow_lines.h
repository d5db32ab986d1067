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

}  // namespace cx::interp
