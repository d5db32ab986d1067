// ArraySort orders as the user's sorted lists do: the system's collation for the user's locale, letter
// case ignored.
#include <gtest/gtest.h>

#include "interp/run_context.h"
#include "platform/locale.h"
#include "script_harness.h"
#include "vars/params.h"

namespace cx::test {
namespace {

TEST(ArraySortWin32, UsesTheUsersCollation) {
  ScriptHarness h;
  h.fp.platform.locale = &platform::systemLocale();
  h.run("Let>a_1=b\nLet>a_2=\xC3\xA4\nLet>a_3=A\nLet>a_4=a\nArraySort>a");
  auto& ctx = *h.interpreter.lastContext();
  // With code units case-folded, "\u00e4" would come after "b"; the collation puts it beside "a".
  EXPECT_EQ(vars::resolveParam(ctx, u"%a_1%") + vars::resolveParam(ctx, u"%a_2%"), u"Aa");  // equal: by code unit
  EXPECT_EQ(vars::resolveParam(ctx, u"%a_3%"), u"\u00e4");
  EXPECT_EQ(vars::resolveParam(ctx, u"%a_4%"), u"b");
}

}  // namespace
}  // namespace cx::test
