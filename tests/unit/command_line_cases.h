// Command lines and the arguments the system's splitting makes of them.
#pragma once
#include <vector>

namespace cx::test {

// A raw command line and the arguments it must split into, in order.
struct CommandLineCase {
  const char* line;
  std::vector<const char*> args;
};

inline const std::vector<CommandLineCase>& commandLineCases() {
  // Shared by the portable test and the Windows test against CommandLineToArgvW. The edge rows: an
  // empty line gives no arguments, a blank-only line one empty argument, and a leading blank an
  // empty program name.
  static const std::vector<CommandLineCase> cases = {
      {R"(prog a b)", {"prog", "a", "b"}},
      {"prog   a\tb  ", {"prog", "a", "b"}},
      {"  prog a", {"", "prog", "a"}},
      {R"("C:\Program Files\x.exe" -a)", {R"(C:\Program Files\x.exe)", "-a"}},
      {R"("C:\dir\"x y)", {R"(C:\dir\)", "x", "y"}},  // no escapes in the program
      {R"("a b"c d)", {"a b", "c", "d"}},
      {R"(C:\a\b.exe "two words" three)", {R"(C:\a\b.exe)", "two words", "three"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"(p "say \"hi\"")", {"p", R"(say "hi")"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {R"(p back\slash trail\\ "q\\")", {"p", R"(back\slash)", R"(trail\\)", R"(q\)"}},
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p "unclosed arg)", {"p", "unclosed arg"}},
      {R"(p a;b&c|d $(x) 'q')", {"p", "a;b&c|d", "$(x)", "'q'"}},
      {R"(p """)", {"p", R"(")"}},
      {"", {}},
      {"   ", {""}},
  };
  return cases;
}

}  // namespace cx::test
