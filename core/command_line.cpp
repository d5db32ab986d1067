#include "core/command_line.h"

namespace cx {

namespace {

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

}  // namespace

std::vector<ustr> splitCommandLine(uview s) {
  std::vector<ustr> args;
  if (s.empty()) return args;
  size_t i = 0;

  // The program: no escapes, no quoted parts inside.
  ustr program;
  if (s[i] == u'"') {
    ++i;
    while (i < s.size() && s[i] != u'"') program += s[i++];
    if (i < s.size()) ++i;
  } else {
    while (i < s.size() && !isBlank(s[i])) program += s[i++];
    if (i < s.size()) ++i;
  }
  args.push_back(std::move(program));
  while (i < s.size() && isBlank(s[i])) ++i;
  if (i == s.size()) return args;

  // The other arguments. quotes counts the double quotes of the current run: odd while inside a
  // quoted part; a third quote in a row is a literal one and starts the count again.
  ustr cur;
  size_t backslashes = 0;
  int quotes = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (isBlank(c) && quotes == 0) {
      args.push_back(std::move(cur));
      cur.clear();
      while (i < s.size() && isBlank(s[i])) ++i;
      backslashes = 0;
      if (i == s.size()) return args;
      continue;
    }
    if (c == u'\\') {
      cur += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c == u'"') {
      if (backslashes % 2 == 0) {
        cur.resize(cur.size() - backslashes / 2);
        ++quotes;
      } else {
        cur.resize(cur.size() - backslashes / 2 - 1);
        cur += u'"';
      }
      ++i;
      backslashes = 0;
      while (i < s.size() && s[i] == u'"') {
        if (++quotes == 3) {
          cur += u'"';
          quotes = 0;
        }
        ++i;
      }
      if (quotes == 2) quotes = 0;
      continue;
    }
    cur += c;
    backslashes = 0;
    ++i;
  }
  args.push_back(std::move(cur));
  return args;
}

}  // namespace cx
