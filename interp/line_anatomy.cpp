/*
 * Splits a script line, after leading blanks and tabs, into keyword and parameter text, and reads
 * its three-letter raw code.
 */
#include "interp/line_anatomy.h"

namespace cx::interp {

uview skipLeadingBlanks(uview line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return line.substr(i);
}

LineParts splitLine(uview line) {
  uview s = skipLeadingBlanks(line);
  size_t gt = s.find(u'>');
  if (gt != uview::npos) return {s.substr(0, gt), s.substr(gt + 1)};
  size_t sp = s.find(u' ');
  // 'Wait 5' gives keyword 'Wait 5' and params '5'.
  if (sp != uview::npos) return {s, s.substr(sp + 1)};
  return {s, s};
}

Code rawCode(uview line) { return Code(skipLeadingBlanks(line)).upper(); }

}  // namespace cx::interp
