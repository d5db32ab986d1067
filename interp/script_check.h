// The script checker (-CHECK job.scp): reads a script and the Includes it names literally, without
// running a line, and lists what would go wrong when it ran: unknown commands, unbalanced blocks,
// jump targets that do not exist, commands written with too few parameters. It classifies lines with
// the run loop's own readers, so it judges a line exactly as a run would.
#pragma once
#include <vector>

#include "core/text.h"

namespace cx::interp {

class RunContext;

struct CheckFinding {
  ustr file;  // as named on the command line or in the Include line
  int line = 0;  // 1-based, in that file
  ustr message;
};

// The findings for the script file at path, in the order of the lines. The context gives the file
// system and the registered handlers; nothing in it is changed.
std::vector<CheckFinding> checkScript(RunContext& ctx, uview path);

// "file:line: message"
ustr findingText(const CheckFinding& f);

}  // namespace cx::interp
