// Prepared parameter texts (the cache handlers resolve through, the forms a Let line keeps) must give
// exactly what resolution worked out afresh gives, in every state of the store that changes how names
// are found.
#include <gtest/gtest.h>

#include "script_harness.h"
#include "vars/param_plan.h"
#include "vars/params.h"
#include "vars/store_ops.h"

using namespace cx;
using namespace cx::test;

namespace {

const char16_t* const kTexts[] = {
    u"a_%i%",   u"%i%",       u"item%i%", u"%i%%j%",    u"x%none%y", u"%%i%",    u"100%",    u"%i",
    u"%self%",  u"%pct%",     u"%sp%",    u"a_%i% b",   u"%a b%",    u"%i%_%j%", u"%lv%",    u"A_%I%",
    u"%whole%", u"w%i%",      u"%i%%",    u"%%",        u"x",        u"i",       u"a_1",     u"%LOCALVARS%",
    u"%ref%",   u"%a_%i%%",   u"{%i%}",   u"",
};

// Resolves every text three ways (the handlers' cache, a plan of its own with and without
// re-resolution) and compares each with resolution worked out afresh.
void expectSameEverywhere(interp::RunContext& ctx, const char* state) {
  for (const char16_t* t : kTexts) {
    SCOPED_TRACE(std::string(state) + ": " + toUtf8(t));
    const ustr fresh = vars::resolveParamAfresh(ctx, t);
    EXPECT_EQ(toUtf8(vars::resolveParam(ctx, t)), toUtf8(fresh));
    EXPECT_EQ(toUtf8(vars::resolveParam(ctx, t)), toUtf8(fresh));  // warm: memos in place
    vars::ParamPlan plan(t);
    EXPECT_EQ(toUtf8(ustr(plan.resolve(ctx).text)), toUtf8(fresh));
    EXPECT_EQ(toUtf8(ustr(plan.resolve(ctx, false).text)), toUtf8(vars::resolveParamAfresh(ctx, t, false)));
  }
}

}  // namespace

TEST(PreparedParams, ResolveAsTheGeneralWayInEveryState) {
  ScriptHarness h;
  h.run("Let>i=1\nLet>j=2\nLet>a_1=first\nLet>a_2=second\nLet>item1=named\nLet>self=self\nLet>pct=%%i%%\n"
        "Let>sp=a b\nLet>a b=blank\nLet>ref=a_%j%\nLet>w1=x\nLet>1=one\nLet>A_%I%=whole\nLet>whole=a_%i%");
  auto& ctx = *h.interpreter.lastContext();
  expectSameEverywhere(ctx, "global");

  // A subroutine's scope under LOCALVARS 1: its own i and a_2 hide the global ones for some texts,
  // and a reference found anywhere ends the walk in the inner scope.
  vars::putVariable(ctx, u"LOCALVARS", u"1");
  ctx.vars.pushScope();
  expectSameEverywhere(ctx, "empty inner scope");
  vars::putVariable(ctx, u"j", u"1");
  expectSameEverywhere(ctx, "inner j");
  vars::putVariable(ctx, u"a_1", u"inner");
  vars::putVariable(ctx, u"i", u"2");
  expectSameEverywhere(ctx, "inner i and a_1");
  vars::putVariable(ctx, u"LOCALVARS", u"2");
  expectSameEverywhere(ctx, "LOCALVARS 2");
  vars::putVariable(ctx, u"LOCALVARS", u"1");
  ctx.vars.popScope();

  vars::putVariable(ctx, u"VAREXPLICIT", u"1");
  expectSameEverywhere(ctx, "VAREXPLICIT");
  vars::putVariable(ctx, u"VAREXPLICIT", u"0");
  vars::putVariable(ctx, u"IGNORESPACES", u"1");
  expectSameEverywhere(ctx, "IGNORESPACES");
  vars::putVariable(ctx, u"IGNORESPACES", u"0");
  ctx.rt.arguments = {u"prog", u"script", u"/i=9", u"/a_9=cl"};
  ctx.rt.firstArgIndex = 1;
  expectSameEverywhere(ctx, "command line");
  ctx.rt.arguments.clear();
  ctx.rt.stopFlag = true;  // a stop ends look-ups: every text is taken as written
  expectSameEverywhere(ctx, "stopping");
}

// The cache is keyed by text, the values are read live: every way a variable changes shows at once.
TEST(PreparedParams, HandlersSeeEveryChange) {
  const ScriptRow rows[] = {
      {"Let>t=abcdef\nLet>n=1\nSRT>r\nMidStr>%t%,%n%,2,m\nLet>k_%n%=%m%\nSOWrite>%m%%k_1%;\nEND>r\n"
       "Gosub>r\nLet>n=3\nGosub>r\nAdd>n,1\nGosub>r\nLet>t=xyzuvw\nGosub>r\n"
       "Separate>5;6,;,n\nLet>n=n_1\nGosub>r\nDelVariable>k_1\nGosub>r\n",
       "abab;cdab;deab;uvab;vwab;vw%k_1%;"},
      // A local scope's own variable hides the global one the cached text found before.
      {"Let>LOCALVARS=1\nLet>n=1\nLet>a_1=g1\nSRT>r\nIf>%mk%=1\nLet>a_1=local\nEndif\nMidStr>a_%n%,1,2,m\n"
       "SOWrite>%m%;\nEND>r\nLet>mk=0\nGosub>r\nLet>mk=1\nGosub>r\nLet>mk=0\nGosub>r\n",
       "g1;lo;g1;"},
  };
  runScriptRows(rows);
}
