/*
 * Handles the three comment forms. Inline pairs are removed first, and the opens and closes tests
 * work on the stripped line. The skip functions then jump over block comments, forward from an
 * opening line or backward from a closing line.
 */
#include "interp/comments.h"

#include "interp/line_anatomy.h"

namespace cx::interp {

ustr stripInlineComments(uview line) {
  ustr s(line);
  for (;;) {
    size_t open = s.find(u"/*");
    size_t close = s.find(u"*/");
    if (open == ustr::npos || close == ustr::npos || close < open) return s;
    // Comment marks inside a quoted value of a braced expression are not comments.
    size_t braceQuote = s.find(u"{\"");
    size_t quoteBrace = s.find(u"\"}");
    if (braceQuote != ustr::npos && braceQuote < open && quoteBrace != ustr::npos && quoteBrace >= close + 2)
      return s;
    s.erase(open, close + 2 - open);
  }
}

static bool beginsWithOpen(uview line) {
  uview s = skipLeadingBlanks(line);
  return s.size() >= 2 && s[0] == u'/' && s[1] == u'*';
}

static bool endsWithClose(uview line) {
  uview s = trimRightView(line);
  return s.size() >= 2 && s[s.size() - 2] == u'*' && s[s.size() - 1] == u'/';
}

bool opensBlockComment(uview strippedLine) { return beginsWithOpen(strippedLine) && !endsWithClose(strippedLine); }

bool closesBlockFromBelow(uview line) { return endsWithClose(line) && !beginsWithOpen(line); }

size_t skipBlockForward(const std::vector<ustr>& lines, size_t open) {
  for (size_t i = open + 1; i < lines.size(); ++i)
    if (endsWithClose(lines[i])) return i + 1;
  return lines.size();
}

size_t skipBlockBackward(const std::vector<ustr>& lines, size_t close) {
  // The closing line itself is never tested; the first line checked is the one directly above it.
  for (size_t i = close; i > 0; --i)
    if (beginsWithOpen(lines[i - 1])) return i - 1;
  return static_cast<size_t>(-1);
}

}  // namespace cx::interp
