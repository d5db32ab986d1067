// LibLoad, LibFunc, LibFuncW and LibFree against the test library built beside the tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "script_harness.h"

using namespace cx;
using namespace cx::test;

namespace {

std::string testLibrary() {
#if defined(_WIN32)
  return "cx_test_dll.dll";  // found beside the test program
#else
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cx_test_dll.so").string();
#endif
}

// Runs the script with %lib% set to the test library's name.
std::string runWithLibrary(ScriptHarness& h, const std::string& script) {
  return toUtf8(h.run("Let>lib=" + testLibrary() + "\n" + script));
}

}  // namespace

TEST(DllCalls, EveryArgumentKindAndItsValueAfterTheCall) {
  struct Row {
    const char* script;
    const char* output;
  } rows[] = {
      {"LibFunc>%lib%,AddInts,r,2,40\nSOWrite>%r%|%r_1%|%r_2%", "42|2|40"},
      {"LibFunc>%lib%,Negative,r\nSOWrite>%r%|%r_1%", "-5|%r_1%"},
      {"LibFunc>%lib%,SixArgs,r,10,1,10,1,10,1\nSOWrite>%r%", "27"},
      // A reference reports the value the library wrote and leaves the variable alone.
      {"Let>x=5\nLibFunc>%lib%,SetRef,r,REF:x\nSOWrite>%r%|%r_1%|%x%", "5|7|5"},
      // STR: passes a number as text.
      {"Let>n=123\nLibFunc>%lib%,LengthA,r,STR:n\nSOWrite>%r%", "3"},
      {"Let>t=héllo\nLibFuncW>%lib%,LengthW,r,t\nSOWrite>%r%", "5"},
      {"LibFunc>%lib%,LengthA,r,{\"a,b\"}\nSOWrite>%r%", "3"},
      // A buffer filled to its exact size comes back whole, and only its size.
      {"Let>buf_SIZE=5\nLet>buf=x\nLibFunc>%lib%,FillA,r,buf,5\nSOWrite>%r%|%r_1%|%r_2%", "5|abcde|5"},
      {"Let>buf_SIZE=3\nLet>buf=x\nLibFuncW>%lib%,FillW,r,buf,3\nSOWrite>%r_1%", "ABC"},
      // A text longer than its buffer is cut to the buffer.
      {"Let>s_SIZE=2\nLet>s=abcdef\nLibFunc>%lib%,LengthA,r,s\nSOWrite>%r%", "2"},
      {"LibFunc>%lib%,NotExported,r\nSOWrite>%r%", "Unable to load DLL"},
      {"LibFunc>no_such_library_here,AddInts,r,1,2\nSOWrite>%r%", "Unable to load DLL"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    ScriptHarness h;
    EXPECT_EQ(runWithLibrary(h, r.script), r.output);
    EXPECT_TRUE(h.messages().empty());
  }
}

TEST(DllCalls, ADefaultBufferHas9999Characters) {
  ScriptHarness h;
  EXPECT_EQ(runWithLibrary(h, "Let>b=x\nLibFunc>%lib%,FillA,r,b,9999\nLength>r_1,n\nSOWrite>%n%"), "9999");
}

TEST(DllCalls, LoadedLibrariesAreCalledByHandleAndFreedOnce) {
  ScriptHarness h;
  const std::string out = runWithLibrary(h,
      "LibLoad>%lib%,h\nIf>h=0\nSOWrite>not loaded\nEndIf\n"
      "LibFunc>h,AddInts,r,1,2\nSOWrite>%r%\nLibFree>h\nLibFree>h\nLibFree>12345\nLibLoad>nothing_here,z\nSOWrite>|%z%");
  EXPECT_EQ(out, "3|0");
  // The second LibFree and the made-up handle are errors; the library is never released twice.
  ASSERT_EQ(h.messages().size(), 2u);
  EXPECT_NE(h.messages()[0].find(u"no library is loaded with the handle"), ustr::npos);
}

TEST(DllCalls, ACrashInsideTheFunctionIsTheLinesErrorAndTheRunGoesOn) {
  ScriptHarness h;
  // Twice: the guard is in place again for the next call, and calls after it work.
  const std::string out = runWithLibrary(h, "LibFunc>%lib%,WriteNull,r,7\nLibFunc>%lib%,WriteNull,q,8\n"
                                            "LibFunc>%lib%,AddInts,s,1,2\nSOWrite>%s%|%r%");
  EXPECT_EQ(out.rfind("3|Error Calling DLL: Access violation at address ", 0), 0u) << out;
  const auto m = h.messages();
  ASSERT_EQ(m.size(), 2u);
  for (const ustr& text : m)
    EXPECT_NE(text.find(u"Error Calling DLL: Possible wrong number or type of parameters? Message: Access violation"),
              ustr::npos)
        << toUtf8(text);
}
