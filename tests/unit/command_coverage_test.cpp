// Every table command either has its handler or says that it is not available: no line may do
// nothing silently.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/handler_tables.h"
#include "interp/command_table.h"
#include "script_harness.h"

using namespace cx;
using namespace cx::interp;

namespace {

// Table commands that have no handler yet in this build. The list shrinks as commands land: when a
// handler is added, remove its code here (the test prints the current list). GHL and CRX name
// handlers that do not exist by design: they stay here and report that they are not available.
const std::set<std::string>& commandsWithoutHandler() {
  static const std::set<std::string> codes = {
      "GHL", "CRX",  // by design
      "FI2",         // its behaviour is left open
  };
  return codes;
}

std::set<std::string> currentCommandsWithoutHandler() {
  HandlerRegistry registry;
  host::registerAllHandlers(registry);
  std::set<std::string> missing;
  for (int i = 0; i < fcCount; ++i) {
    const CommandInfo& info = commandInfo(TFuncCodes(i));
    if (!registry.find(info.handler)) missing.insert(toUtf8(info.code.text()));
  }
  return missing;
}

std::string listing(const std::set<std::string>& codes) {
  std::string s;
  int n = 0;
  for (const auto& c : codes) s += "\"" + c + "\"," + (++n % 15 == 0 ? "\n" : " ");
  return s;
}

}  // namespace

TEST(CommandCoverage, ListOfCommandsWithoutHandlerIsCurrent) {
  const auto now = currentCommandsWithoutHandler();
  EXPECT_EQ(now, commandsWithoutHandler())
      << "Table commands without a handler in this build (" << now.size() << "); put this list into "
      << "commandsWithoutHandler():\n" << listing(now);
}

TEST(CommandCoverage, CommandsWithoutCodeReportTheirKeyword) {
  struct Row {
    const char* script;
    const char* error;
  } rows[] = {
      // Table entries whose handlers do not exist: they must not pass as done.
      {"GHL>a,b", "GHL is not available in this version"},
      {"CRXcipher>a,b,c", "CRXcipher is not available in this version"},
      {"FI2>a,b,c,d,e,f", "FI2 is not available in this version"},
      // The parameter check comes first.
      {"CRX>a", "Missing parameters in function call (minimum of 3 expected)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    test::ScriptHarness h;
    const std::string script = std::string(r.script) + "\r\nLet>after=1\r\nSOWrite>%after%";
    EXPECT_EQ(toUtf8(h.run(script)), "1");  // the run goes on with the next line
    const auto m = h.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(toUtf8(test::errorText(m[0])), r.error);
  }
}
