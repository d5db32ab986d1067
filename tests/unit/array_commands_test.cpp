// The array commands and the variable commands, run as script text on the fake platform. Scopes other
// than the global one are set up through the store, since no script command opens one yet.
#include <gtest/gtest.h>

#include <chrono>

#include "script_harness.h"
#include "vars/params.h"
#include "vars/store_ops.h"

using namespace cx;
using namespace cx::test;

namespace {

struct Harness : ScriptHarness {
  interp::RunContext& ctx() { return *interpreter.lastContext(); }
  // Runs a handler on the context the last run left, as the dispatcher would.
  void call(std::string_view handler, uview params) { registry.find(handler)(ctx(), ustr(params)); }
  ustr read(uview name) { return vars::resolveParam(ctx(), u"%" + ustr(name) + u"%"); }
  // A variable of the innermost scope, created there whatever LOCALVARS says.
  void putLocal(uview name, uview value) {
    vars::VarRecord r;
    r.name = upperAscii(name);
    r.value = ustr(value);
    ctx().vars.innermost().append(std::move(r));
  }
  bool messageContains(uview text) {
    for (const auto& m : messages())
      if (m.find(text) != ustr::npos) return true;
    return false;
  }
};

}  // namespace

TEST(ArrayCount, CountsTheElementsThatExist) {
  const ScriptRow rows[] = {
      {"Let>a_1=x\nLet>a_2=y\nArrayCount>a,n\nSOWrite>%n%", "2"},  // element 0 missing
      {"Let>a_0=x\nLet>a_2=y\nArrayCount>a,n\nSOWrite>%n%", "1"},  // element 1 missing ends the count
      {"Let>a_0=x\nLet>a_1=y\nLet>a_2=z\nLet>a_4=w\nArrayCount>a,n\nSOWrite>%n%", "3"},
      {"ArrayCount>a,n\nSOWrite>%n%", "0"},
      {"Let>a[1]=x\nLet>a[2]=y\nLet>p=[n]\nArrayCount>a,n,p\nSOWrite>%n%", "2"},
      {"Let>a_1=x\nLet>holder=a\nArrayCount>holder,n\nSOWrite>%n%", "1"},
      {"Let>a=<array>\nLet>a_1=x\nArrayCount>a,n\nSOWrite>%n%", "1"},
      // A pattern without "n" names one element, found once rather than for ever.
      {"Let>a_x=1\nArrayCount>a,n,_x\nSOWrite>%n%", "1"},
      // Elements that resolution would not tell apart from missing ones still count.
      {"Let>a_1=a_1\nLet>a_2=b\nArrayCount>a,n\nSOWrite>%n%", "2"},
      {"Let>a_1=x\nLet>a_2=y\nLet>VAREXPLICIT=1\nArrayCount>a,n\nSOWrite>%n%", "2"},
  };
  runScriptRows(rows);
}

TEST(ArrayCommands, ShortParameterListsAreReported) {
  struct Row {
    const char* script;
    const char* message;
  } rows[] = {
      {"ArrayCount>\"a,b\"", "Missing parameters in ArrayCount"},
      {"ArraySort>", "Missing parameters in ArraySort"},
      {"DelArray>", "Missing parameters in DeleteArray"},
      {"ArrayCopy>\"a,b\",c", "Missing parameters in ArrayCopy"},
      {"ArrayRename>\"a,b\",c", "Missing parameters in ArrayRename"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    Harness h;
    h.run(r.script);
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_TRUE(h.messageContains(U(r.message)));
  }
}

TEST(ArraySort, SortsWithoutRegardToCaseInTheSameOrderEveryTime) {
  const ScriptRow rows[] = {
      {"Let>a_1=banana\nLet>a_2=Apple\nLet>a_3=cherry\nLet>a_4=apple\nLet>a_5=_under\nLet>a_6=9\nLet>a_7=10\n"
       "ArraySort>a\nSOWrite>%a_1%,%a_2%,%a_3%,%a_4%,%a_5%,%a_6%,%a_7%",
       "10,9,_under,Apple,apple,banana,cherry"},
      // Letters beyond ASCII fold too: the two spellings sit together, whatever order they came in.
      {"Let>a_1=éclair\nLet>a_2=Zebra\nLet>a_3=Éclair\nLet>a_4=ΩMEGA\nLet>a_5=αlpha\nArraySort>a\n"
       "SOWrite>%a_1%,%a_2%,%a_3%,%a_4%,%a_5%",
       "Zebra,Éclair,éclair,αlpha,ΩMEGA"},
      // Sorting starts at element 0 when it exists, and ends at the first gap.
      {"Let>a_0=c\nLet>a_1=B\nLet>a_2=a\nLet>a_4=0\nArraySort>a\nSOWrite>%a_0%%a_1%%a_2%%a_4%", "aBc0"},
      {"Let>a.1=z\nLet>a.2=y\nArraySort>a,.n\nSOWrite>%a.1%%a.2%", "yz"},
  };
  runScriptRows(rows);
}

TEST(ArrayDim, CreatesMissingElementsAndTheHeader) {
  const ScriptRow rows[] = {
      {"Let>b_2=keep\nArrayDim>b,3\nSOWrite>[%b_1%][%b_2%][%b_3%][%b%][%b_4%]", "[][keep][][<array>][%b_4%]"},
      // Existing elements keep their values even when bare names are not looked up.
      {"Let>b_2=keep\nLet>VAREXPLICIT=1\nArrayDim>b,3\nSOWrite>[%b_1%][%b_2%][%b_3%]", "[][keep][]"},
      {"Let>size=2\nArrayDim>b,size\nSOWrite>[%b_1%][%b_2%][%b_3%]", "[][][%b_3%]"},
      {"ArrayDim>b,2,x\nSOWrite>[%b%][%b_1%]", "[%b%][%b_1%]"},
      {"ArrayDim>b,-1\nSOWrite>[%b%][%b_1%]", "[<array>][%b_1%]"},
  };
  runScriptRows(rows);

  Harness h;
  h.run("ArrayDim>b,1");
  const vars::Scope& g = h.ctx().vars.global();
  const vars::VarRecord& element = g[g.find(u"B_1")];
  EXPECT_TRUE(element.isArrayElement);
  EXPECT_EQ(h.ctx().vars.tag(element.arrayTag).arrayName, u"B");
  EXPECT_EQ(h.ctx().vars.tag(element.arrayTag).pattern, u"_n");
}

TEST(DeleteArray, DeletesHeaderCountAndElementsUpToTheFirstGap) {
  const char* setup = "Let>a=<array>\nLet>a_COUNT=3\nLet>a_0=z\nLet>a_1=x\nLet>a_2=y\nLet>a_4=w\nLet>after=ok\n";
  const char* probe = "\nSOWrite>%a%,%a_count%,%a_0%,%a_1%,%a_2%,%a_4%,%after%";
  const std::string prefix = std::string(setup);
  const std::string cases[][2] = {
      {prefix + "DelArray>a" + probe, "%a%,%a_count%,%a_0%,%a_1%,%a_2%,w,ok"},
      {prefix + "ArrayDel>a" + probe, "%a%,%a_count%,%a_0%,%a_1%,%a_2%,w,ok"},
      // Named through a variable (set before the array, or it would hold "<array>"): the header and
      // count stay, the elements go.
      {"Let>h=a\n" + prefix + "DelArray>h" + probe, "<array>,3,%a_0%,%a_1%,%a_2%,w,ok"},
      {"Let>a(1)=x\nLet>a(2)=y\nLet>a_1=other\nDelArray>a,(n)\nSOWrite>%a(1)%,%a(2)%,%a_1%", "%a(1)%,%a(2)%,other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    Harness h;
    EXPECT_EQ(h.run(c[0]), U(c[1]));
  }
}

TEST(DeleteArray, StopsAtTheInnermostScopeHoldingElementZero) {
  struct Row {
    bool localZero;
    const char* global;  // what is left of the global elements
  } rows[] = {{true, "g0,g1"}, {false, "%a_0%,%a_1%"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.localZero);
    Harness h;
    h.run("Let>a_0=g0\nLet>a_1=g1");
    h.ctx().vars.pushScope();
    if (r.localZero) h.putLocal(u"a_0", u"l0");
    h.putLocal(u"a_1", u"l1");
    h.putLocal(u"a_2", u"l2");
    h.call("cxDeleteArray", u"a");
    EXPECT_TRUE(h.ctx().vars.innermost().empty());
    h.ctx().vars.popScope();
    EXPECT_EQ(h.read(u"a_0") + u"," + h.read(u"a_1"), U(r.global));
  }
}

TEST(DeleteVariable, FixedRecordsStayInPlace) {
  Harness h;
  h.run(
      "Let>v=LOCALVARS\nDelArray>v,\nLet>w=VAREXPLICIT\nDelArray>w,\n"
      "DelVariable>_LINE_NUM\nDelVariable>VAREXPLICIT\nDelVariable>ignorespaces\nDelVariable>LOCALVARS\n"
      "Let>after=1");
  const vars::Scope& g = h.ctx().vars.global();
  const char16_t* fixed[] = {u"_LINE_NUM", u"VAREXPLICIT", u"IGNORESPACES", u"LOCALVARS"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g[i].name, fixed[i]);
    EXPECT_EQ(g.find(fixed[i]), i);
  }
  EXPECT_EQ(h.read(u"after"), u"1");
}

TEST(DeleteVariable, DeletesFromTheInnermostScopeThatHoldsTheName) {
  Harness h;
  EXPECT_EQ(h.run("Let>x=y\nLet>y=1\nDelVariable>x\nDelVariable>nowhere\nSOWrite>%x%|%y%"), u"%x%|1");
  EXPECT_TRUE(h.messages().empty());

  h.run("Let>x=global\nLet>later=2");
  h.ctx().vars.pushScope();
  h.putLocal(u"x", u"local");
  h.call("cxDeleteVariable", u"X");
  EXPECT_TRUE(h.ctx().vars.innermost().empty());
  EXPECT_EQ(h.read(u"x"), u"global");
  h.call("cxDeleteVariable", u"x");
  EXPECT_EQ(h.read(u"x"), u"%x%");
  EXPECT_EQ(h.read(u"later"), u"2");  // the index still finds what follows the deleted record
}

TEST(ArrayCopy, CopiesElementsFromZeroAndTheCountWhenThereIsOne) {
  const std::string full = "Let>s=<array>\nLet>s_COUNT=2\nLet>s_0=zero\nLet>s_1=one\nLet>s_2=two\n";
  const std::string bare = "Let>s_1=one\nLet>s_2=two\n";
  const std::string probe = "\nSOWrite>%d%|%d_count%|%d_0%|%d_1%|%d_2%/%s%|%s_count%|%s_0%|%s_1%|%s_2%";
  const std::string cases[][2] = {
      {full + "ArrayCopy>s,_n,d" + probe, "<array>|2|zero|one|two/<array>|2|zero|one|two"},
      {full + "ArrayCopy>s,,d" + probe, "<array>|2|zero|one|two/<array>|2|zero|one|two"},
      {full + "Let>t=d\nArrayCopy>s,_n,t" + probe, "<array>|2|zero|one|two/<array>|2|zero|one|two"},
      // Without a count (or named through a variable) the destination gets its header, but no count.
      {bare + "ArrayCopy>s,_n,d" + probe, "<array>|%d_count%|%d_0%|one|two/%s%|%s_count%|%s_0%|one|two"},
      {"Let>h=s\n" + full + "ArrayCopy>h,_n,d" + probe, "<array>|%d_count%|zero|one|two/<array>|2|zero|one|two"},
      // An existing destination array is named as written, not by the "<array>" it holds.
      {full + "Let>d=<array>\nArrayCopy>s,_n,d" + probe, "<array>|2|zero|one|two/<array>|2|zero|one|two"},
      {full + "ArrayCopy>s,_n,s" + probe, "%d%|%d_count%|%d_0%|%d_1%|%d_2%/<array>|2|zero|one|two"},
      {"Let>s#x=1\nArrayCopy>s,#x,d\nSOWrite>%d#x%", "1"},  // a pattern without "n" copies once
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    Harness h;
    EXPECT_EQ(h.run(c[0]), U(c[1]));
  }

  Harness h;
  h.run("Let>s_1=one\nArrayCopy>s,_n,d");
  const vars::Scope& g = h.ctx().vars.global();
  for (const char16_t* name : {u"D", u"D_1"}) {
    const vars::VarRecord& r = g[g.find(name)];
    EXPECT_TRUE(r.isArrayElement);
    EXPECT_EQ(h.ctx().vars.tag(r.arrayTag).arrayName, u"D");
  }
}

TEST(ArrayRename, MovesEverythingIncludingElementZero) {
  const std::string full = "Let>s=<array>\nLet>s_COUNT=2\nLet>s_0=zero\nLet>s_1=one\nLet>s_2=two\nLet>s_4=gap\n";
  const std::string probe = "\nSOWrite>%d%|%d_count%|%d_0%|%d_1%|%d_2%|%d_4%/%s%|%s_count%|%s_0%|%s_1%|%s_2%|%s_4%";
  const std::string cases[][2] = {
      {full + "ArrayRename>s,_n,d" + probe, "<array>|2|zero|one|two|%d_4%/%s%|%s_count%|%s_0%|%s_1%|%s_2%|gap"},
      // Renaming onto itself keeps the array.
      {full + "ArrayRename>s,_n,S" + probe, "%d%|%d_count%|%d_0%|%d_1%|%d_2%|%d_4%/<array>|2|zero|one|two|gap"},
      {"Let>s=<array>\nArrayRename>s,_n,d\nSOWrite>%s%|%d%", "%s%|<array>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    Harness h;
    EXPECT_EQ(h.run(c[0]), U(c[1]));
  }
}

TEST(ArrayRename, TakesTheArrayFromTheInnermostScopeHoldingElementZero) {
  Harness h;
  h.run("Let>s_0=g0\nLet>s_1=g1");
  h.ctx().vars.pushScope();
  h.putLocal(u"s_0", u"l0");
  h.putLocal(u"s_1", u"l1");
  h.call("cxRenameArray", u"s,_n,d");  // LOCALVARS "0": the destination goes to the global scope
  EXPECT_TRUE(h.ctx().vars.innermost().empty());
  h.ctx().vars.popScope();
  EXPECT_EQ(h.read(u"d_0") + h.read(u"d_1") + h.read(u"s_0") + h.read(u"s_1"), u"l0l1g0g1");
}

TEST(DeleteArray, LargeArraysGoInLinearTime) {
  Harness h;
  h.run("Let>before=1");
  const size_t n = 50000;
  const vars::ArrayMember member{u"A"};
  for (size_t i = 1; i <= n; ++i) vars::putVariable(h.ctx(), u"A_" + toDecimalUnsigned(i), u"v", &member);
  vars::putVariable(h.ctx(), u"after", u"2");

  const size_t records = h.ctx().vars.global().size();
  const auto start = std::chrono::steady_clock::now();
  h.call("cxDeleteArray", u"A");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Re-indexing after every element takes seconds here; one pass takes milliseconds.
  EXPECT_LT(seconds, 3.0);
  EXPECT_EQ(h.ctx().vars.global().size(), records - n);
  EXPECT_EQ(h.read(u"A_1"), u"%A_1%");
  EXPECT_EQ(h.read(u"before") + h.read(u"after"), u"12");
}

TEST(Assigned, TellsWhetherTheGlobalVariableExists) {
  const ScriptRow rows[] = {
      {"Let>x=1\nAssigned>x,r\nSOWrite>%r%", "TRUE"},
      {"Let>Abc=1\nAssigned>aBC,r\nSOWrite>%r%", "TRUE"},
      {"Let>r=old\nAssigned>nothere,r\nSOWrite>%r%", "FALSE"},
      {"Assigned>r\nSOWrite>%r%", "FALSE"},  // no comma: the whole text names the result
      // A reference stands for the name the variable holds.
      {"Let>holder=target\nLet>target=1\nAssigned>%holder%,r\nSOWrite>%r%", "TRUE"},
      {"Let>holder=target\nAssigned>%holder%,r\nSOWrite>%r%", "FALSE"},
      {"Assigned>%nothing%,r\nSOWrite>%r%", "FALSE"},
  };
  runScriptRows(rows);
}

TEST(Assigned, SeesCommandLineNamesButNotLocalScopes) {
  Harness h;
  h.rt.arguments = {u"C:\\tools\\corvex.exe", u"/speed=fast", u"/flag"};
  EXPECT_EQ(h.run("Assigned>SPEED,r\nSOWrite>%r%\nAssigned>flag,r\nSOWrite>%r%"), u"TRUEFALSE");

  h.ctx().vars.pushScope();
  h.putLocal(u"onlylocal", u"1");
  h.call("cxAssigned", u"onlylocal,r");
  EXPECT_EQ(h.read(u"r"), u"FALSE");
}

// The store's index places names that end in a number by their stem and number; names that differ
// only in how the number is written, numbers too long to place that way, and arrays whose numbers
// overlap must all stay apart, through growth and through deletion.
TEST(VariableIndex, FindsEveryNameThroughGrowthAndDeletion) {
  std::vector<ustr> names;
  for (int i = 0; i < 3000; ++i) {
    names.push_back(u"A_" + toDecimal(i));
    names.push_back(u"B_" + toDecimal(i));
    names.push_back(toDecimal(i) + u"_C");
  }
  for (const char16_t* n : {u"A_01", u"A_001", u"A_0000000001", u"A_4294967297", u"A_99999999999", u"123", u"0123",
                            u"X", u"A", u"A_", u"_1"})
    names.push_back(n);

  vars::Scope scope;
  for (const ustr& n : names) {
    vars::VarRecord r;
    r.name = n;
    scope.append(std::move(r));
  }
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(scope.find(names[i]), i) << toUtf8(names[i]);
  EXPECT_EQ(scope.find(u"A_3000"), vars::Scope::npos);
  EXPECT_EQ(scope.find(u"A_0001"), vars::Scope::npos);

  std::vector<size_t> gone;
  for (size_t i = 0; i < names.size(); i += 3) gone.push_back(i);
  gone.push_back(0);  // repeats and positions past the end are ignored
  gone.push_back(names.size() + 5);
  scope.eraseMany(gone);
  size_t kept = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t at = scope.find(names[i]);
    if (i % 3 == 0) {
      EXPECT_EQ(at, vars::Scope::npos) << toUtf8(names[i]);
    } else {
      ASSERT_EQ(at, kept++) << toUtf8(names[i]);  // later records moved down in order
    }
  }
  EXPECT_EQ(scope.size(), kept);
}

// Making room ahead must keep the index whole: the records from before and after are all found, also
// after a later deletion rebuilds the index.
TEST(ScopeReserve, KeepsEveryRecordFindable) {
  vars::Scope s;
  auto add = [&](int i) {
    vars::VarRecord r;
    r.name = u"A_" + toDecimalUnsigned(size_t(i));
    r.value = toDecimalUnsigned(size_t(i));
    s.append(std::move(r));
  };
  for (int i = 0; i < 20; ++i) add(i);
  s.reserve(5000);
  for (int i = 20; i < 3000; ++i) add(i);
  s.reserve(10);  // smaller than what is there: nothing to do
  s.erase(s.find(u"A_7"));
  for (int i = 0; i < 3000; ++i) {
    const size_t at = s.find(u"A_" + toDecimalUnsigned(size_t(i)));
    if (i == 7) {
      EXPECT_EQ(at, vars::Scope::npos);
      continue;
    }
    ASSERT_NE(at, vars::Scope::npos) << i;
    EXPECT_EQ(s[at].value, toDecimalUnsigned(size_t(i)));
  }
}
