// The run log: one line per record, "date time:ms - text", appended in the ANSI code page.
#pragma once
#include "core/text.h"

namespace cx::interp {

class RunContext;

// The file a run keeps open for the whole run (-KEEPLOGOPEN).
class LogFile;

// Writes one log line to the run's log file; loses it silently when the file cannot be opened.
void writeLogLine(RunContext& ctx, uview text);
// "*** START VARIABLES ***", NAME=VALUE for every variable from the innermost scope outwards and
// within a scope from the newest record, then "*** END VARIABLES ***".
void writeVariableDump(RunContext& ctx);
// Closes a log file kept open for the run.
void closeLog(RunContext& ctx);

// True when lines of the run are logged (level "3" and _WRITE_LOG_FILE not "0").
bool lineLoggingOn(RunContext& ctx);

}  // namespace cx::interp
