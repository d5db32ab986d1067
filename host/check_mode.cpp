/*
 * Checks a script without running it and reports each finding followed by a count line. The report
 * goes to the console when one is available, otherwise to a message box whose kind depends on
 * whether anything was found.
 */
#include "host/check_mode.h"

#include "interp/run_context.h"
#include "interp/script_check.h"

namespace cx::host {

int checkMode(interp::Runtime& rt, uview scriptPath) {
  interp::RunContext ctx(rt);
  const auto findings = interp::checkScript(ctx, scriptPath);
  ustr report;
  for (const auto& f : findings) report += interp::findingText(f) + u"\r\n";
  // One finding gives "1 problem found"; any other count uses "problems".
  report += findings.empty() ? ustr(scriptPath) + u": no problems found\r\n"
                             : ustr(scriptPath) + u": " + toDecimal(int64_t(findings.size())) +
                                   (findings.size() == 1 ? u" problem found\r\n" : u" problems found\r\n");
  auto& os = rt.os;
  // A message box is only the fallback when no console is available.
  if (os.console && os.console->available()) {
    os.console->write(report);
  } else {
    os.dialogs->messageDlg(report, findings.empty() ? platform::mkInformation : platform::mkWarning, platform::mbOK);
  }
  // The return value is the process exit code: 0 for no findings.
  return findings.empty() ? 0 : 1;
}

}  // namespace cx::host
