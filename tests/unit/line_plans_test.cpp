// A line that runs again keeps what it worked out the first time (its parsed Let or If, where its
// variables were found, the numbers their values read as). Each row runs the same lines before and
// after a change made another way, and must see the change.
#include <gtest/gtest.h>

#include "script_harness.h"

using namespace cx;
using namespace cx::test;

namespace {

// Runs the subroutine "read" (a Let with arithmetic, a plain Let and an If on v, each kept warm by the
// first call), then the lines between, then "read" again.
std::string readTwice(const std::string& setup, const std::string& between) {
  return setup + "\nGosub>read\n" + between +
         "\nGosub>read\n"
         "SRT>read\n"
         "Let>r=v*1\n"
         "Let>p=v\n"
         "If>v=7\n"
         "SOWrite>seven\n"
         "Else\n"
         "SOWrite>%r%\n"
         "Endif\n"
         "SOWrite>/%p%;\n"
         "END>read\n";
}

}  // namespace

TEST(LinePlans, SeeEveryWayAVariableChanges) {
  const std::string a = readTwice("Let>v=1", "Let>v=7");
  const std::string b = readTwice("Let>v=1", "Let>v=3+4");
  const std::string c = readTwice("Let>v=1", "Add>v,6");
  const std::string d = readTwice("Let>v=1", "ConCat>v,x");
  const std::string e = readTwice("Let>v=1", "Let>v=%v%4");
  // Separate and ArrayCopy store v as an array's header.
  const std::string f = readTwice("Let>v=1", "Separate>7-8,-,v");
  const std::string g = readTwice("Let>v=1", "DelVariable>v");
  // Deleting an earlier variable moves v's record.
  const std::string h = readTwice("Let>w=0\nLet>v=7", "DelVariable>w\nLet>v=2");
  // A text the line reads as written becomes a variable's name: "7" now stands for v's value.
  const std::string i = readTwice("Let>v=1", "Let>7=1");
  const std::string j = readTwice("Let>v=1", "Let>DECIMAL_SEPARATOR=,\nLet>v=2,5");
  // ArrayCopy to v names the array by v's value, 1: the literal 1 becomes its header ("<array>").
  const std::string k = readTwice("Let>src=<array>\nLet>src_1=7\nLet>src_count=1\nLet>v=1", "ArrayCopy>src,_n,v");
  const std::string l = readTwice("Let>v=1", "Let>IGNORESPACES=1\nLet> v = 7 ");
  const ScriptRow rows[] = {
      {a.c_str(), "1/1;seven/7;"},
      {b.c_str(), "1/1;seven/7;"},
      {c.c_str(), "1/1;seven/7;"},
      {d.c_str(), "1/1;v*1/1x;"},
      {e.c_str(), "1/1;14/14;"},
      {f.c_str(), "1/1;v*1/<array>;"},
      {g.c_str(), "1/1;v*1/v;"},
      {h.c_str(), "seven/7;2/2;"},
      {i.c_str(), "1/1;seven/1;"},
      {j.c_str(), "1/1;2,5/2,5;"},
      {k.c_str(), "1/1;v*1/1;"},
      {l.c_str(), "1/1;seven/7;"},
  };
  runScriptRows(rows);
}

// A subroutine's own variable hides the global one of the same name (LOCALVARS 1) from the lines that
// found the global one before.
TEST(LinePlans, SeeAScopeOfTheirOwn) {
  const ScriptRow rows[] = {
      {"Let>LOCALVARS=1\nLet>v=1\nLet>mk=0\nGosub>read\nLet>mk=1\nGosub>read\n"
       "SRT>read\nIf>mk=1\nLet>v=7\nEndif\nLet>r=v*1\nIf>v=7,seven\nSOWrite>%r%;\nGoto>done\n"
       "Label>seven\nSOWrite>seven%r%;\nLabel>done\nEND>read\n",
       "1;seven7;"},
  };
  runScriptRows(rows);
}

// An Include replaces lines while the run goes on: an If that jumped to a label before must find the
// label where it now is (a jump to the old place would run the last included line again).
TEST(LinePlans, FollowLinesThatAnIncludeMoves) {
  const ScriptRow rows[] = {
      {"Let>code=Let>x=5%CRLF%Let>y=6%CRLF%Let>z=7%CRLF%SOWrite>[included]\n"
       "Let>n=0\nGoto>top\nLabel>inc\nIncludeFromVar>code\nGoto>top\nLabel>top\nLet>n=n+1\n"
       "If>n=2,inc\nIf>n<4,top\nSOWrite>%n%%x%%y%%z%",
       "[included]4567"},
  };
  runScriptRows(rows);
}
